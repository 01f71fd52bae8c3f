#pragma once
// Writes small RAR archives whose entries are stored (not compressed), after
// the published descriptions of the RAR 4 (2.9) and RAR 5 block layouts, with
// header and data CRCs from zlib. It makes good archives and, on request,
// the broken and hostile ones a reader must survive: a damaged data byte, a
// wrong CRC, a wrong unpacked size, encrypted-flagged or link entries, names
// of any bytes, 64-bit size fields, archive flags (solid, volume, comment)
// and a missing end block.
// Truncation is left to the caller (QByteArray::chop).

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>

namespace rarbuild {

struct Entry {
  // HardLink and FileCopy are RAR 5 redirection records; RAR 4 has no such
  // entries and stores them as plain files.
  enum class Kind { File, Directory, Symlink, HardLink, FileCopy };

  QByteArray name;  // stored as given: "\" or "/" between folders
  QByteArray data;  // the target's name for a symlink, hard link or file copy
  Kind kind = Kind::File;
  // A data byte in the middle is flipped after the CRC was taken.
  bool damaged = false;
  // Marked as encrypted; the data stays as given.
  bool encrypted = false;
  // RAR 4: sizes in the 64-bit form (high words present).
  bool largeSizes = false;
  // Stored in place of the CRC of the data.
  std::optional<quint32> crc;
  // Stored in place of the data's size as the unpacked size.
  std::optional<quint64> unpackedSize;

  static Entry file(const QByteArray &name, const QByteArray &data) { return make(name, data, Kind::File); }
  static Entry directory(const QByteArray &name) { return make(name, {}, Kind::Directory); }
  static Entry symlink(const QByteArray &name, const QByteArray &target) { return make(name, target, Kind::Symlink); }
  static Entry hardLink(const QByteArray &name, const QByteArray &target) { return make(name, target, Kind::HardLink); }
  static Entry fileCopy(const QByteArray &name, const QByteArray &target) { return make(name, target, Kind::FileCopy); }

 private:
  static Entry make(const QByteArray &name, const QByteArray &data, Kind kind) {
    Entry e;
    e.name = name;
    e.data = data;
    e.kind = kind;
    return e;
  }
};

struct Options {
  bool solid = false;
  bool volume = false;
  bool comment = false;           // an archive comment block ("CMT")
  bool encryptedHeaders = false;  // the archive's headers marked as encrypted
  bool endBlock = true;
};

QByteArray rar4(const QList<Entry> &entries, const Options &options = {});
QByteArray rar5(const QList<Entry> &entries, const Options &options = {});

}  // namespace rarbuild
