/*
 * Reads a custom database into lines and writes it back as one atomic whole-file replacement,
 * joining lines with CR LF.
 */
#include "sites/customdatabase.h"

#include "platform/atomicfile.h"
#include "platform/text.h"
#include "sites/linefile.h"

QStringList readCustomDatabase(const QString &fileName) { return linesOfBytes(readWholeFile(fileName)); }

void writeCustomDatabase(const QString &fileName, const QStringList &lines) {
  writeFileAtomically(fileName, text::toBytes(text::joinCrLf(lines)));
}
