/*
 * Returns a warning naming the field when a value holds a line break, NUL or a character
 * text::firstUnencodable reports, else an empty string.
 */
#include "metatags/core/tagchecks.h"

#include "platform/text.h"

QString unstorableText(const QString &label, const QString &value) {
  if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0')))
    return QStringLiteral("The text of \"%1\" can not hold a line break or a NUL character.").arg(label);
  if (const QString c = text::firstUnencodable(value); !c.isEmpty())
    return QStringLiteral("The text of \"%1\" can not hold the character \"%2\".").arg(label, c);
  return {};
}
