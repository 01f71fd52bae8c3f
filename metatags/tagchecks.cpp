/*
 * Name and value checks for tag sets: a name must pass the session-name check and not begin with a
 * dot, and a value must hold no line break or NUL and survive conversion to bytes and back.
 */
#include "tagchecks.h"

#include <QList>

#include "text.h"

SessionNameRefusal checkTagName(const QString &name) {
  const SessionNameRefusal refusal = checkSessionName(name);
  if (refusal == SessionNameRefusal::None && name.startsWith(u'.')) return SessionNameRefusal::BadChar;
  return refusal;
}

QString charOutsideCodePage(const QString &value) {
  // Only when the whole value changes is each code point tried, to name the first one lost.
  if (text::fromBytes(text::toBytes(value)) == value) return {};
  for (const char32_t code : value.toUcs4()) {
    const QString c = QString::fromUcs4(&code, 1);
    if (text::fromBytes(text::toBytes(c)) != c) return c;
  }
  return {};
}

QString unstorableText(const QString &label, const QString &value) {
  if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0')))
    return QStringLiteral("The text of \"%1\" can not hold a line break or a NUL character.").arg(label);
  if (const QString c = charOutsideCodePage(value); !c.isEmpty())
    return QStringLiteral("The text of \"%1\" can not hold the character \"%2\".").arg(label, c);
  return {};
}
