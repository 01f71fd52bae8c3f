/*
 * Checks session names for refusals and gives the name in its round-tripped form.
 */
#include "sessionname.h"

#include "text.h"

bool hasBadNameChar(const QString &name) {
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    // Tests UTF-16 units, so surrogates of characters outside the basic plane pass.
    if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

QString indexedName(const QString &name) { return text::fromBytes(text::toBytes(name)); }

SessionNameRefusal checkSessionName(const QString &name) {
  const QString upper = text::asciiUpper(name);
  // Compared after upper-casing, so "List" and "session" are refused too.
  if (upper == QLatin1String("LIST") || upper == QLatin1String("SESSION")) return SessionNameRefusal::Reserved;
  if (hasBadNameChar(name)) return SessionNameRefusal::BadChar;
  if (name.isEmpty()) return SessionNameRefusal::Empty;
  return SessionNameRefusal::None;
}
