#pragma once

// Database files written by hand from the file layout, for tests that must
// not trust the code they test to produce their input.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "recorddb/engine/temp_files.h"

namespace fixture {

inline QByteArray Le32(std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  QByteArray bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.append(char((v >> shift) & 0xFF));
  return bytes;
}

struct Entry {
  QByteArray key;
  std::int64_t position;
  std::int64_t size;
  std::int64_t flags = 0;
};

// One index record: key, zero byte, Position, Size, Flags.
inline QByteArray Record(const Entry &e) { return e.key + '\0' + Le32(e.position) + Le32(e.size) + Le32(e.flags); }

inline QByteArray IndexPart(const QList<Entry> &entries) {
  QByteArray part = Le32(entries.size());
  for (const auto &entry : entries) part += Record(entry);
  return part;
}

inline QByteArray PlainFile(const QByteArray &data, const QByteArray &index) {
  return QByteArray("RDB", 4) + Le32(data.size()) + data + QByteArray("RIX", 4) + Le32(index.size()) + index;
}

// Items "apple", "Mango", "zeta" and the hidden entries "RF.0000", "RF.0001",
// as the engine writes them: hidden entries first, each group in descending
// key order (case ignored).
inline QByteArray SmallData() { return QByteArray("redGREEN!RF-dataok"); }
inline QList<Entry> SmallEntries() {
  return {{"RF.0001", 9, 7, 1}, {"RF.0000", 16, 2, 1}, {"zeta", 0, 3}, {"Mango", 3, 6}, {"apple", 9, 0}};
}
inline QByteArray SmallFile() { return PlainFile(SmallData(), IndexPart(SmallEntries())); }

inline QByteArray ReadAll(const QString &name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString &name, const QByteArray &bytes) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline std::string Std(const QString &text) { return text.toStdString(); }

// A folder for database files and one that is the engine's TempDirectory
// while this lives.
struct Folders {
  QTemporaryDir files;
  QTemporaryDir temps;
  Folders() { rdb::TempDirectory() = temps.path().toStdString(); }
  ~Folders() { rdb::TempDirectory().clear(); }
  QString Path(const QString &name) const { return files.filePath(name); }
};

// The permission bits of a file, or -1.
inline int ModeOf(const QString &path) {
  struct stat st;
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

inline QStringList FilesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace fixture
