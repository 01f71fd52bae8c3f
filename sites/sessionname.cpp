/*
 * Decides whether a session name may name files and an INI section. Refusals are tested in a fixed
 * order, and file names are built from the name after a round trip through the program's code
 * page.
 */
#include "sites/sessionname.h"

#include <QFile>

#include "platform/atomicfile.h"
#include "platform/text.h"

namespace {

// The session's files are its name with a four-character ending (".mvd",
// ".htm").
bool fitsAFileName(const QString &name) {
  // The length is counted in encoded bytes of the round-tripped name, so a name of multi-byte
  // characters can be refused while still short in characters.
  return QFile::encodeName(indexedName(name)).size() + 4 <= MaxAtomicFileNameBytes;
}

}  // namespace

bool hasBadNameChar(const QString &name) {
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

QString indexedName(const QString &name) { return text::fromBytes(text::toBytes(name)); }

SessionNameRefusal checkSessionName(const QString &name) {
  const QString upper = text::asciiUpper(name);
  // Reserved is tested first, so "list" is refused as Reserved though every character in it is
  // allowed.
  if (upper == QLatin1String("LIST") || upper == QLatin1String("SESSION")) return SessionNameRefusal::Reserved;
  if (hasBadNameChar(name) || name.startsWith(u'.') || !fitsAFileName(name)) return SessionNameRefusal::BadChar;
  if (name.isEmpty()) return SessionNameRefusal::Empty;
  return SessionNameRefusal::None;
}

bool isUsableSessionFileName(const QString &name) {
  return !name.isEmpty() && !hasBadNameChar(name) && !name.startsWith(u'.') && fitsAFileName(name);
}
