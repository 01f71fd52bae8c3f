#include "metatags/core/injection.h"

#include "platform/htmltags.h"
#include "platform/text.h"

namespace {

// Lines hold no line break, so joining at "\n" and splitting there again
// gives back the same lines.
const QChar kBreak = u'\n';

// The span from the html tag to the end of the head's end tag, as a
// browser finds them: not inside comments or scripts.
std::optional<std::pair<qsizetype, qsizetype>> headSpan(const QString &whole) {
  html::TagStream tags;
  tags.append(whole);
  qsizetype start = -1;
  while (const std::optional<html::Tag> tag = tags.next()) {
    if (start < 0 && tag->is(u"html")) start = tag->start;
    if (start >= 0 && tag->endTag && tag->name == QLatin1String("head")) return std::make_pair(start, tag->end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QStringList> injectTagBlock(const QStringList &document, const QStringList &block, bool withLanguage) {
  const QString whole = document.join(kBreak);
  const auto span = headSpan(whole);
  if (!span) return std::nullopt;
  const auto [start, end] = *span;

  QString replacement;
  if (!withLanguage) replacement += QStringLiteral("<HTML>") + kBreak;
  for (const QString &line : block) replacement += line + kBreak;
  const QString result = whole.left(start) + replacement + whole.mid(end);
  return result.split(kBreak);
}

QStringList documentLines(const QByteArray &bytes) { return text::splitLines(text::fromBytes(bytes)); }

QByteArray documentBytes(const QStringList &lines) { return text::toBytes(text::joinCrLf(lines)); }
