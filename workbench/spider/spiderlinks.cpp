/*
 * Normalises links, finds their excluded markers, and keeps the found URLs sorted with case
 * ignored. checkSpiderLink joins these with the site test to give each link one verdict. insert
 * puts a URL after every entry equal to it ignoring case, so the list stays sorted and indexOf can
 * binary-search to the first such entry, then scan for an exact match.
 */
#include "workbench/spider/spiderlinks.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/webaddress.h"
#include "workbench/spider/spidersite.h"

namespace {

const char *const kExcludedMarkers[] = {"JAVASCRIPT:", "#",   ">",    "<",    "MAILTO:", "@",    "=",
                                        ".CGI",        ".PL", ".GIF", ".JPG", ".EXE",    ".TAR", ".ZIP",
                                        ".RAR",        "?",   "FTP:", ";",    ".MVD",    ".MVB"};

// Only the first occurrence counts, and all after it goes: "a/index.html" becomes "a".
void cutAt(QString &link, QLatin1StringView marker) {
  const qsizetype at = link.indexOf(marker);
  if (at >= 0) link.truncate(at);
}

bool lessNoCase(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

}  // namespace

QString normaliseSpiderLink(const QString &link) {
  // Links of zero or one character come back unchanged, so "/" keeps its slash.
  if (link.size() < 2) return link;
  QString out = link;
  if (out.endsWith(u'/')) out.chop(1);
  cutAt(out, QLatin1StringView("/index."));
  cutAt(out, QLatin1StringView("/default."));
  return out;
}

QString spiderExcludedMarker(const QString &link) {
  const QString upper = text::asciiUpper(link);
  for (const char *marker : kExcludedMarkers)
    if (upper.contains(QLatin1StringView(marker))) return QString::fromLatin1(marker);
  return {};
}

qsizetype SpiderFoundList::insert(const QString &url) {
  // upper_bound puts the URL after case-equal entries, so "A" then "a" stay in insertion order.
  const auto at = std::upper_bound(urls_.begin(), urls_.end(), url, lessNoCase);
  const qsizetype row = at - urls_.begin();
  urls_.insert(row, url);
  return row;
}

qsizetype SpiderFoundList::indexOf(const QString &url) const {
  auto at = std::lower_bound(urls_.begin(), urls_.end(), url, lessNoCase);
  // Walks the run of entries equal ignoring case; "Page" does not match "page".
  for (; at != urls_.end() && at->compare(url, Qt::CaseInsensitive) == 0; ++at)
    if (*at == url) return at - urls_.begin();
  return -1;
}

SpiderLinkCheck checkSpiderLink(const QString &value, const QString &baseUrl, const SpiderSite &site,
                                const SpiderFoundList &found) {
  SpiderLinkCheck check;
  // address drops the fragment, while link keeps it so that the "#" marker can refuse it.
  check.address = webaddress::resolve(baseUrl, value);
  // The link keeps its fragment until the markers have been tested: a link
  // holding "#" is not followed.
  check.link = normaliseSpiderLink(webaddress::resolve(baseUrl, value, webaddress::Fragment::Keep));
  if (check.link.size() >= 2) check.duplicateRow = found.indexOf(check.link);
  // The first failing test wins: a foreign link is Foreign even when it is also a duplicate or too
  // long.
  if (!site.contains(check.link))
    check.verdict = SpiderLinkCheck::Foreign;
  else if (!spiderExcludedMarker(check.link).isEmpty())
    check.verdict = SpiderLinkCheck::Excluded;
  else if (check.duplicateRow >= 0)
    check.verdict = SpiderLinkCheck::Duplicate;
  else if (check.link.size() >= SpiderLinkLimit)
    check.verdict = SpiderLinkCheck::TooLong;
  return check;
}
