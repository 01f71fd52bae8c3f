/*
 * Checks typed text before it is stored and words the refusal. It tests for line breaks first,
 * then NUL, then the first character the code page cannot hold.
 */
#include "workbench/formats/typedtext.h"

#include "platform/text.h"

namespace typedtext {

QString refusal(const QString &field, const QString &text) {
  if (text.contains(u'\r') || text.contains(u'\n'))
    return QStringLiteral("The %1 can not hold a line break.").arg(field);
  if (text.contains(QChar(0))) return QStringLiteral("The %1 can not hold a NUL character.").arg(field);
  const QString unencodable = text::firstUnencodable(text);
  if (unencodable.isEmpty()) return QString();
  // The warning shows the code point rather than a UTF-16 unit, upper-cased and padded to four hex
  // digits. For example 0xE9 shows as U+00E9 and 0x1F600 as U+1F600.
  const char32_t code = unencodable.toUcs4().value(0);
  return QStringLiteral("The %1 can not hold the character \"%2\" (U+%3).")
      .arg(field, unencodable, QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
}

QString refusalCaption() { return QStringLiteral("Invalid Character"); }

}  // namespace typedtext
