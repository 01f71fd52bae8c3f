#pragma once
// Scanning helpers shared by the engine answer parser and the link
// extractor: markers found without regard to ASCII letter case, and where a
// link that follows a marker ends.

#include <QLatin1StringView>
#include <QString>
#include <functional>

namespace linkscan {

// Position of an upper-case ASCII marker in text, letter case ignored, or -1.
qsizetype findUpper(const QString &text, QLatin1StringView upperMarker, qsizetype from = 0);

// The link that starts at `from` (just after its marker): when more than two
// characters are left and the first is a double quote, the link follows the
// quote and ends before the next one; otherwise it ends before the next ">".
struct LinkCut {
  qsizetype start = 0;  // first character of the link
  qsizetype end = -1;   // its closing quote or ">"; -1 when none came yet
  bool found() const { return end >= 0; }
  QString link(const QString &text) const { return text.mid(start, end - start); }
  // The scan goes on from the link's last character (from its start when
  // the link is empty), so a closing quote is never taken for an opening one.
  qsizetype keepFrom() const { return end > start ? end - 1 : start; }
};
LinkCut cutLink(const QString &text, qsizetype from);

// Walks the links that follow each marker in text, handing every one to
// `take` with the text and the position just after its marker; a link
// without an end is handed over too (cut.found() is false) once it reaches
// further than pendingLimit. A link whose end, or whose quote, has not
// arrived yet stays in text with its marker for the next chunk. Afterwards
// text holds only what a later chunk may still need.
void walkLinks(QString &text, QLatin1StringView upperMarker, qsizetype pendingLimit,
               const std::function<void(const LinkCut &cut, const QString &text, qsizetype from)> &take);

}  // namespace linkscan
