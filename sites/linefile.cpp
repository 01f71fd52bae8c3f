/*
 * Reads a database file whole, up to MaxDatabaseFileBytes, and turns its 8-bit bytes into a list
 * of text lines.
 */
#include "sites/linefile.h"

#include <QFile>

#include <cerrno>

#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/text.h"

QByteArray readWholeFile(const QString &fileName) {
  std::optional<QByteArray> bytes = readRegularFile(fileName, MaxDatabaseFileBytes);
  if (!bytes) {
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemErrorText(ENOENT)));
  }
  return *std::move(bytes);
}

QStringList linesOfBytes(const QByteArray &bytes) {
  // Only the bytes before the first NUL are decoded; with no NUL byte the whole array is split.
  const qsizetype nul = bytes.indexOf('\0');
  return text::splitLines(text::fromBytes(nul < 0 ? bytes : bytes.left(nul)));
}
