#include "crawler/core/urlindex.h"

namespace {

const QString Http = QStringLiteral("http://");

template <typename Visit>
void eachPlace(const QString &url, Visit visit) {
  for (qsizetype at = url.indexOf(Http); at >= 0; at = url.indexOf(Http, at + 1)) visit(at);
}

}  // namespace

void UrlIndex::add(const QString &url) {
  eachPlace(url, [&](qsizetype at) { tails_.emplace(url.mid(at), Place{url, at}); });
}

void UrlIndex::remove(const QString &url) {
  eachPlace(url, [&](qsizetype at) {
    const auto [first, last] = tails_.equal_range(url.mid(at));
    for (auto it = first; it != last; ++it)
      if (it->second.at == at && it->second.url == url) {
        tails_.erase(it);
        return;
      }
  });
}

// Where the link occurs in a URL, its first "http://" meets one of the
// URL's, and the URL from there on starts with the link from there on.
bool UrlIndex::occurs(const QString &link) const {
  const qsizetype head = link.indexOf(Http);
  if (head < 0) return false;
  const QString tail = link.mid(head);
  for (auto it = tails_.lower_bound(tail); it != tails_.end() && it->first.startsWith(tail); ++it) {
    const Place &place = it->second;
    if (place.at >= head && QStringView(place.url).mid(place.at - head, head) == QStringView(link).left(head))
      return true;
  }
  return false;
}
