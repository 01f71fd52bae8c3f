#include "linkscan.h"

namespace linkscan {

qsizetype findUpper(const QString &text, QLatin1StringView upperMarker, qsizetype from) {
  const qsizetype n = upperMarker.size();
  if (n == 0) return -1;
  for (qsizetype i = qMax(from, qsizetype(0)); i + n <= text.size(); ++i) {
    qsizetype k = 0;
    for (; k < n; ++k) {
      char16_t c = text.at(i + k).unicode();
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
      if (c != upperMarker.at(k).unicode()) break;
    }
    if (k == n) return i;
  }
  return -1;
}

LinkCut cutLink(const QString &text, qsizetype from) {
  LinkCut cut;
  const bool quoted = text.size() - from > 2 && text.at(from) == u'"';
  cut.start = quoted ? from + 1 : from;
  cut.end = text.indexOf(quoted ? u'"' : u'>', cut.start);
  return cut;
}

void walkLinks(QString &text, QLatin1StringView upperMarker, qsizetype pendingLimit,
               const std::function<void(const LinkCut &cut, const QString &text, qsizetype from)> &take) {
  // The walk moves a position on and cuts the text once at the end, so a
  // chunk with many links is not copied once per link.
  qsizetype pos = 0;
  for (;;) {
    const qsizetype marker = findUpper(text, upperMarker, pos);
    if (marker < 0) break;
    const qsizetype from = marker + upperMarker.size();
    const LinkCut cut = cutLink(text, from);
    // Under three characters cannot tell a quoted link from a bare one.
    const bool undecided = !cut.found() || text.size() - from < 3;
    if (undecided && text.size() - from <= pendingLimit) {
      text = text.mid(marker);
      return;
    }
    take(cut, text, from);
    pos = cut.found() ? cut.keepFrom() : from;
  }
  // A marker can only begin in the last few characters of what is left.
  text = text.right(qMin(upperMarker.size() - 1, text.size() - pos));
}

}  // namespace linkscan
