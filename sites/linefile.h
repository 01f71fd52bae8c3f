#pragma once
// The line files of the site databases: 8-bit text taken byte for byte,
// split at CR LF, lone CR or lone LF, and ended by a NUL byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole file; AppError naming the file and the reason when it is
// missing, cannot be read, is no regular file or is larger than
// MaxDatabaseFileBytes.
QByteArray readWholeFile(const QString &fileName);

QStringList linesOfBytes(const QByteArray &bytes);
