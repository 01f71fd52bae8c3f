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

// For a data file that a library opens itself, creating it when it is
// missing: returns when the path names a regular file or nothing at all.
// AppError naming the path and the reason when it names anything else (a
// FIFO, a device, a folder), a link to nothing (which cannot be created
// through), or cannot be looked at.
void checkRegularOrMissing(const QString &path);
