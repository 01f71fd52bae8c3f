#include "customdatabase.h"

#include "atomicfile.h"
#include "linefile.h"
#include "text.h"

QStringList readCustomDatabase(const QString &fileName) { return linesOfBytes(readWholeFile(fileName)); }

void writeCustomDatabase(const QString &fileName, const QStringList &lines) {
  writeFileAtomically(fileName, text::toBytes(text::joinCrLf(lines)));
}
