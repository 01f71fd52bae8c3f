#pragma once
// A walk over the block headers of a RAR 4 or RAR 5 archive, data skipped,
// each header's CRC checked. It tells what the archive is (solid, a volume,
// with a comment, with encrypted headers), whether its blocks run whole to the
// end, and per entry what the decompressing reader does not report: the
// stored data CRC, the encryption mark and whether the entry is anything but
// a plain file or folder.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class QIODevice;

struct RarIndexEntry {
  unsigned flags = 0;  // rar::Entry* bits
  qint64 packSize = 0;
  qint64 unpSize = 0;
  unsigned hostOS = 0;  // 0 MS-DOS .. 5 BeOS, as in RAR 4
  std::optional<quint32> crc;
  quint32 dosTime = 0;
  unsigned unpVer = 0;
  unsigned method = 0;
  quint32 attr = 0;
  // A symbolic or hard link, a file copy or any other redirection, a device,
  // a FIFO or a socket: nothing the reader should ever create.
  bool special = false;
};

struct RarIndex {
  enum class Format { None, Rar4, Rar5 };
  Format format = Format::None;
  bool readable = false;  // the signature and the main header were read
  bool volume = false;
  bool solid = false;
  bool comment = false;
  bool encryptedHeaders = false;
  // The blocks run up to an end-of-archive block, or end exactly at the end
  // of the file; false when a header is damaged or the file is cut short.
  bool complete = false;
  // The entries up to the first damaged or missing header.
  QList<RarIndexEntry> entries;
};

RarIndex readRarIndex(QIODevice &archive);
