/*
 * Reads data files whole and splits their bytes into text lines.
 */
#include "linefile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include "errors.h"
#include "regularfile.h"
#include "text.h"

QByteArray readWholeFile(const QString &fileName) {
  std::optional<QByteArray> bytes = readRegularFile(fileName, MaxDatabaseFileBytes);
  if (!bytes) {
    // Every nullopt from readRegularFile is reported with the system's text for ENOENT, whatever
    // its cause.
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
  }
  return *std::move(bytes);
}

QStringList linesOfBytes(const QByteArray &bytes) {
  // Everything from the first NUL onward is dropped before the text is split.
  const qsizetype nul = bytes.indexOf('\0');
  return text::splitLines(text::fromBytes(nul < 0 ? bytes : bytes.left(nul)));
}
