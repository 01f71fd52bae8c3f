#include "linefile.h"

#include <QFile>

#include "errors.h"
#include "text.h"

QByteArray readWholeFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
  return bytes;
}

QStringList linesOfBytes(const QByteArray &bytes) {
  const qsizetype nul = bytes.indexOf('\0');
  return text::splitLines(text::fromBytes(nul < 0 ? bytes : bytes.left(nul)));
}
