#include "injection.h"

#include "text.h"

namespace {

// Lines hold no line break, so joining at "\n" and splitting there again
// gives back the same lines.
const QChar kBreak = u'\n';

}  // namespace

std::optional<QStringList> injectTagBlock(const QStringList &document, const QStringList &block, bool withLanguage) {
  const QString whole = document.join(kBreak);
  const QString upper = text::asciiUpper(whole);
  const qsizetype start = upper.indexOf(QLatin1String("<HTML"));
  if (start < 0) return std::nullopt;
  const QLatin1String headEnd("</HEAD>");
  const qsizetype end = upper.indexOf(headEnd, start);
  if (end < 0) return std::nullopt;

  QString replacement;
  if (!withLanguage) replacement += QStringLiteral("<HTML>") + kBreak;
  for (const QString &line : block) replacement += line + kBreak;
  const QString result = whole.left(start) + replacement + whole.mid(end + headEnd.size());
  return result.split(kBreak);
}

QStringList documentLines(const QByteArray &bytes) { return text::splitLines(text::fromBytes(bytes)); }

QByteArray documentBytes(const QStringList &lines) { return text::toBytes(text::joinCrLf(lines)); }
