#include "spiderlinks.h"

#include <algorithm>

#include "httpcli.h"
#include "spidersite.h"
#include "text.h"

namespace {

const char *const kExcludedMarkers[] = {"JAVASCRIPT:", "#",   ">",    "<",    "MAILTO:", "@",    "=",
                                        ".CGI",        ".PL", ".GIF", ".JPG", ".EXE",    ".TAR", ".ZIP",
                                        ".RAR",        "?",   "FTP:", ";",    ".MVD",    ".MVB"};

// The folder of a page path for relative links, without its leading "/":
// "/a/b/c.htm" gives "a/b", "/dir/" gives "dir"; a path whose only "/" leads
// gives the rest ("/dir" gives "dir", "/" nothing).
QString pageFolder(const QString &path) {
  const qsizetype last = path.lastIndexOf(u'/');
  if (last > 0) return path.mid(1, last - 1);
  return path.mid(1);
}

void cutAt(QString &link, QLatin1StringView marker) {
  const qsizetype at = link.indexOf(marker);
  if (at >= 0) link.truncate(at);
}

bool lessNoCase(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

}  // namespace

QString resolveSpiderLink(const QString &value, const QString &pageUrl) {
  if (value.size() < 2) return value;
  QString proto, user, pass, host, port, path;
  THttpCli::SplitUrl(pageUrl, proto, user, pass, host, port, path);
  QString origin = proto.toLower() + QLatin1String("://") + host;
  if (!port.isEmpty()) origin += u':' + port;

  if (value.startsWith(u'/')) return origin + value;
  if (value.startsWith(QLatin1String("../"))) return origin + value.mid(2);
  if (!value.startsWith(u'.') && value.contains(QLatin1String("://"))) return value;

  const QString relative = value.startsWith(QLatin1String("./")) ? value.mid(2) : value;
  const QString folder = pageFolder(path);
  if (folder.isEmpty() || folder.contains(u'.')) return origin + u'/' + relative;
  return origin + u'/' + folder + u'/' + relative;
}

QString normaliseSpiderLink(const QString &link) {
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
  const auto at = std::upper_bound(urls_.begin(), urls_.end(), url, lessNoCase);
  const qsizetype row = at - urls_.begin();
  urls_.insert(row, url);
  return row;
}

qsizetype SpiderFoundList::indexOf(const QString &url) const {
  auto at = std::lower_bound(urls_.begin(), urls_.end(), url, lessNoCase);
  for (; at != urls_.end() && at->compare(url, Qt::CaseInsensitive) == 0; ++at)
    if (*at == url) return at - urls_.begin();
  return -1;
}

SpiderLinkCheck checkSpiderLink(const QString &value, const QString &pageUrl, const SpiderSite &site,
                                const SpiderFoundList &found) {
  SpiderLinkCheck check;
  check.link = normaliseSpiderLink(resolveSpiderLink(value, pageUrl));
  if (check.link.size() >= 2) check.duplicateRow = found.indexOf(check.link);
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
