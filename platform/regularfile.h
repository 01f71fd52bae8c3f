#pragma once
// Reading the program's data files whole. Only a regular file is read: a
// FIFO or a device in a data file's place would block the program or never
// end. Reads are capped, so a file gone wild cannot fill the memory.

#include <QByteArray>
#include <QString>

#include <optional>

// The most any data file may hold: site databases, lists and INI files.
constexpr qint64 MaxDatabaseFileBytes = qint64(64) << 20;

// The whole file; nothing when it does not exist (a link to nothing
// included). AppError naming the path and the reason when it exists but
// cannot be read, is not a regular file, or holds more than maxBytes.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);
