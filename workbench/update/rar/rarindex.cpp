/*
 * Reads an archive's signature, then walks its block headers from just after it. For each block it
 * reads the header, checks the header's CRC, keeps what RarIndex needs and jumps past the block's
 * data. Fields parses one header buffer with bounds checks, and once any read fails, every later
 * read fails too. Any damaged, unknown or out-of-range header ends the walk with complete left
 * false, so entries holds only the entries before that header. isSpecialFile and kSizeLimit serve
 * both formats' walks.
 */
#include "workbench/update/rar/rarindex.h"

#include <zlib.h>
#include <QDateTime>
#include <QIODevice>

#include "workbench/update/rar/rarlibrary.h"

namespace {

const QByteArray kRar4Signature("Rar!\x1a\x07\x00", 7);
const QByteArray kRar5Signature("Rar!\x1a\x07\x01\x00", 8);

quint32 crcOf(const char *data, qsizetype size) {
  return quint32(crc32(0, reinterpret_cast<const Bytef *>(data), uInt(size)));
}

QByteArray readAt(QIODevice &device, qint64 pos, qint64 size) {
  if (!device.seek(pos)) return {};
  return device.read(size);
}

// Reads fields of one header front to back; any read past its end leaves
// ok false.
class Fields {
 public:
  explicit Fields(const QByteArray &bytes, qsizetype pos = 0) : bytes_(bytes), pos_(pos) {}

  // Little-endian over width bytes; a short buffer yields 0 through fail.
  quint64 le(int width) {
    if (pos_ + width > bytes_.size()) return fail();
    quint64 v = 0;
    for (int i = 0; i < width; ++i) v |= quint64(quint8(bytes_[pos_ + i])) << (8 * i);
    pos_ += width;
    return v;
  }
  // RAR 5's variable-length integer: seven bits a byte, lowest first.
  quint64 vint() {
    // For example, bytes 0x85 0x01 give 5 | 1 << 7 = 133. Ten bytes that all have the high bit set
    // fail.
    quint64 v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= bytes_.size()) return fail();
      const quint8 byte = quint8(bytes_[pos_++]);
      v |= quint64(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    return fail();
  }
  QByteArray take(quint64 size) {
    // The comparison is done unsigned, so a huge size from a damaged header fails instead of
    // wrapping.
    if (size > quint64(bytes_.size() - pos_)) {
      fail();
      return {};
    }
    const QByteArray out = bytes_.mid(pos_, qsizetype(size));
    pos_ += qsizetype(size);
    return out;
  }
  qsizetype pos() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  quint64 fail() {
    ok_ = false;
    // Moving to the end makes every later le, vint or take fail as well, and ends loops that run
    // while pos() is below the size.
    pos_ = bytes_.size();
    return 0;
  }

  const QByteArray &bytes_;
  qsizetype pos_;
  bool ok_ = true;
};

// Unix hosts store the file type in the mode bits; other hosts mark links
// (reparse points) with a Windows attribute.
bool isSpecialFile(unsigned hostOS, quint32 attr) {
  constexpr unsigned kHostUnix = 3;
  constexpr quint32 kTypeMask = 0170000, kRegular = 0100000, kFolder = 0040000, kReparsePoint = 0x400;
  if (hostOS != kHostUnix) return attr & kReparsePoint;
  // A mode of 0100644 has type 0100000 and is a plain file. A type of 0 (no type stored) also
  // counts as plain.
  const quint32 type = attr & kTypeMask;
  return type != 0 && type != kRegular && type != kFolder;
}

// Positions and sizes stay far below this, so sums of them cannot overflow.
constexpr quint64 kSizeLimit = quint64(1) << 62;

// --- RAR 4 -----------------------------------------------------------------

namespace v4 {

constexpr quint8 kMain = 0x73, kFile = 0x74, kComment = 0x75, kSub = 0x7a, kEnd = 0x7b;
constexpr quint16 kMainVolume = 0x0001, kMainComment = 0x0002, kMainSolid = 0x0008, kMainPassword = 0x0080;
constexpr quint16 kFileLarge = 0x0100, kLongBlock = 0x8000;

void walk(QIODevice &device, RarIndex &index) {
  const qint64 end = device.size();
  qint64 pos = kRar4Signature.size();
  bool mainSeen = false;
  while (true) {
    // Reaching the file's end exactly, without an end block, counts as complete only after a main
    // header.
    if (pos == end) {
      index.complete = mainSeen;
      return;
    }
    const QByteArray base = readAt(device, pos, 7);
    // Fewer than seven bytes means the file is cut short; returning leaves complete false.
    if (base.size() < 7) return;
    Fields b(base);
    const quint16 crc = quint16(b.le(2));
    const quint8 type = quint8(b.le(1));
    const quint16 flags = quint16(b.le(2));
    const quint16 size = quint16(b.le(2));
    // The main header comes first and once.
    if (size < 7 || (type == kMain) == mainSeen) return;
    const QByteArray head = readAt(device, pos, size);
    // The stored CRC is the low 16 bits of the CRC-32 over the header after its CRC field.
    if (head.size() < size || quint16(crcOf(head.constData() + 2, size - 2) & 0xffff) != crc) return;

    Fields f(head, 7);
    quint64 dataSize = 0;
    // File and sub blocks always carry a 4-byte data size; other blocks carry one only with the
    // long-block flag.
    if (type == kFile || type == kSub || (flags & kLongBlock)) dataSize = f.le(4);
    switch (type) {
      case kMain:
        mainSeen = true;
        index.readable = true;
        index.volume = flags & kMainVolume;
        index.comment = flags & kMainComment;
        index.solid = flags & kMainSolid;
        index.encryptedHeaders = flags & kMainPassword;
        break;
      case kFile:
      case kSub: {
        RarIndexEntry e;
        quint64 unpSize = f.le(4);
        e.hostOS = unsigned(f.le(1));
        e.crc = quint32(f.le(4));
        e.dosTime = quint32(f.le(4));
        e.unpVer = unsigned(f.le(1));
        e.method = unsigned(f.le(1));
        const quint64 nameSize = f.le(2);
        e.attr = quint32(f.le(4));
        // The high 32 bits of both sizes follow the attributes and come before the name.
        if (flags & kFileLarge) {
          dataSize |= f.le(4) << 32;
          unpSize |= f.le(4) << 32;
        }
        const QByteArray name = f.take(nameSize);
        // Sizes at or above the limit are refused, so pos + size + dataSize cannot overflow.
        if (!f.ok() || dataSize >= kSizeLimit || unpSize >= kSizeLimit) return;
        e.flags = flags;
        e.special = isSpecialFile(e.hostOS, e.attr);
        e.packSize = qint64(dataSize);
        e.unpSize = qint64(unpSize);
        // A sub block named "CMT" marks a comment; any other sub block is only skipped.
        if (type == kFile)
          index.entries.append(e);
        else if (name == "CMT")
          index.comment = true;
        break;
      }
      case kComment:
        index.comment = true;
        break;
      case kEnd:
        index.complete = true;
        return;
      default:
        // Types 0x76 to 0x79 are passed over by their sizes; any type outside kComment..kSub that
        // is not handled above ends the walk.
        if (type < kComment || type > kSub) return;
    }
    // The data must fit in the bytes left after the header, or the file is cut short.
    if (!f.ok() || dataSize > quint64(end - pos - size)) return;
    pos += size + qint64(dataSize);
  }
}

}  // namespace v4

// --- RAR 5 -----------------------------------------------------------------

namespace v5 {

constexpr quint64 kMain = 1, kFile = 2, kService = 3, kCrypt = 4, kEnd = 5;
constexpr quint64 kHasExtra = 0x0001, kHasData = 0x0002, kSkipIfUnknown = 0x0004;
constexpr quint64 kArchiveVolume = 0x0001, kArchiveSolid = 0x0004;
constexpr quint64 kFileDirectory = 0x0001, kFileTime = 0x0002, kFileCrc = 0x0004;
constexpr quint64 kCompressionSolid = 0x0040;
constexpr quint64 kExtraCrypt = 0x01, kExtraRedirect = 0x05;
constexpr quint64 kMaxHeader = 2 * 1024 * 1024;

quint32 dosTime(quint32 unixTime) {
  // Packs the local time into DOS fields: years since 1980 from bit 25, then month, day, hour,
  // minute and half the seconds. For example, 02:30:10 gives 2 << 11 | 30 << 5 | 5. Years before
  // 1980 give 0.
  const QDateTime t = QDateTime::fromSecsSinceEpoch(unixTime).toLocalTime();
  const QDate d = t.date();
  const QTime c = t.time();
  if (d.year() < 1980) return 0;
  return quint32(d.year() - 1980) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16 | quint32(c.hour()) << 11 |
         quint32(c.minute()) << 5 | quint32(c.second() / 2);
}

bool extraHoldsRecord(const QByteArray &extra, quint64 type) {
  Fields f(extra);
  while (f.ok() && f.pos() < extra.size()) {
    // Each record's size counts from just after its size field, so the rest of the record is the
    // size minus the type's bytes. If the size is smaller than that, the difference wraps, take
    // fails and the loop ends.
    const quint64 size = f.vint();
    const qsizetype start = f.pos();
    if (f.vint() == type && f.ok()) return true;
    f.take(size - quint64(f.pos() - start));
  }
  return false;
}

// A file or service header's own fields.
bool readFileFields(Fields &f, RarIndexEntry &e, QByteArray &name) {
  // The fields are read in stored order: flags, unpacked size, attributes, optional time, optional
  // CRC, compression, host, then the name's length and bytes.
  const quint64 fileFlags = f.vint();
  const quint64 unpSize = f.vint();
  e.attr = quint32(f.vint());
  if (fileFlags & kFileTime) e.dosTime = dosTime(quint32(f.le(4)));
  if (fileFlags & kFileCrc) e.crc = quint32(f.le(4));
  const quint64 compression = f.vint();
  const quint64 host = f.vint();
  name = f.take(f.vint());
  if (!f.ok() || unpSize >= kSizeLimit) return false;
  e.unpSize = qint64(unpSize);
  e.unpVer = 50;
  // The compression method sits in bits 7 to 9, so method 0 gives 0x30.
  e.method = 0x30 + unsigned((compression >> 7) & 7);
  e.hostOS = host == 0 ? 2 : 3;  // Windows or Unix
  if (fileFlags & kFileDirectory) e.flags |= rar::EntryDirectory;
  if (compression & kCompressionSolid) e.flags |= rar::EntrySolid;
  return true;
}

void walk(QIODevice &device, RarIndex &index) {
  const qint64 end = device.size();
  qint64 pos = kRar5Signature.size();
  bool mainSeen = false;
  while (true) {
    if (pos == end) {
      index.complete = mainSeen;
      return;
    }
    // CRC, then the header size in at most three bytes (2 MiB).
    const QByteArray start = readAt(device, pos, 7);
    // Seven bytes cover the 4-byte CRC and a size of at most three bytes; near the file's end
    // fewer come, and vint then fails.
    Fields s(start);
    const quint32 crc = quint32(s.le(4));
    const quint64 headSize = s.vint();
    if (!s.ok() || headSize == 0 || headSize > kMaxHeader) return;
    // The count of bytes in the size field; a header size of 300, for example, takes two.
    const qsizetype sizeBytes = s.pos() - 4;
    const QByteArray head = readAt(device, pos + 4, sizeBytes + qint64(headSize));
    // The CRC covers the size field and the header after it.
    if (head.size() < sizeBytes + qint64(headSize) || crcOf(head.constData(), head.size()) != crc) return;

    // head starts with the size field, so parsing resumes right after it.
    Fields f(head, sizeBytes);
    const quint64 type = f.vint();
    const quint64 flags = f.vint();
    const quint64 extraSize = (flags & kHasExtra) ? f.vint() : 0;
    const quint64 dataSize = (flags & kHasData) ? f.vint() : 0;
    if (!f.ok() || extraSize > headSize || dataSize >= kSizeLimit) return;
    // Only a main header or an encryption header may come first.
    if (!mainSeen && type != kMain && type != kCrypt) return;
    switch (type) {
      case kMain: {
        const quint64 archiveFlags = f.vint();
        mainSeen = true;
        index.readable = true;
        index.volume = archiveFlags & kArchiveVolume;
        index.solid = archiveFlags & kArchiveSolid;
        break;
      }
      case kFile:
      case kService: {
        RarIndexEntry e;
        QByteArray name;
        if (!readFileFields(f, e, name)) return;
        e.packSize = qint64(dataSize);
        // The extra area is the last extraSize bytes of the header.
        const QByteArray extra = head.right(qsizetype(extraSize));
        if (extraHoldsRecord(extra, kExtraCrypt)) e.flags |= rar::EntryEncrypted;
        // Links and file copies are told by their redirection record.
        e.special = isSpecialFile(e.hostOS, e.attr) || extraHoldsRecord(extra, kExtraRedirect);
        if (type == kFile)
          index.entries.append(e);
        else if (name == "CMT")
          index.comment = true;
        break;
      }
      case kCrypt:
        // Nothing after this header can be read without a password, so the walk stops with
        // complete false.
        index.readable = true;
        index.encryptedHeaders = true;
        return;
      case kEnd:
        index.complete = true;
        return;
      default:
        // An unknown type is passed over only when its header says so.
        if (!(flags & kSkipIfUnknown)) return;
    }
    if (!f.ok()) return;
    // For example, a 1-byte size field and a 40-byte header make a 45-byte block before the data.
    const qint64 blockSize = 4 + sizeBytes + qint64(headSize);
    if (dataSize > quint64(end - pos - blockSize)) return;
    pos += blockSize + qint64(dataSize);
  }
}

}  // namespace v5

}  // namespace

RarIndex readRarIndex(QIODevice &archive) {
  RarIndex index;
  // Eight bytes cover both signatures. A file matching neither keeps format None and readable
  // false, which the open refuses as BadArchive.
  const QByteArray start = readAt(archive, 0, kRar5Signature.size());
  if (start.startsWith(kRar5Signature)) {
    index.format = RarIndex::Format::Rar5;
    v5::walk(archive, index);
  } else if (start.startsWith(kRar4Signature)) {
    index.format = RarIndex::Format::Rar4;
    v4::walk(archive, index);
  }
  return index;
}
