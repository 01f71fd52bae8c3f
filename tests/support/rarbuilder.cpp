#include "tests/support/rarbuilder.h"

#include <zlib.h>

namespace rarbuild {

namespace {

quint32 crcOf(const QByteArray &bytes) {
  return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

void le16(QByteArray &out, quint16 v) {
  out += char(v & 0xff);
  out += char(v >> 8);
}

void le32(QByteArray &out, quint32 v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// The CRC that goes with an entry, and the data as it is stored.
quint32 entryCrc(const Entry &e) { return e.crc.value_or(crcOf(e.data)); }

QByteArray storedData(const Entry &e) {
  QByteArray data = e.data;
  if (e.damaged && !data.isEmpty()) data[data.size() / 2] = char(data[data.size() / 2] ^ 0x55);
  return data;
}

// 2001-01-01 00:00:00 in the DOS date and time layout.
constexpr quint32 kDosTime = (21u << 25) | (1u << 21) | (1u << 16);

// --- RAR 4 -----------------------------------------------------------------

namespace v4 {

constexpr quint8 kMain = 0x73, kFile = 0x74, kSub = 0x7a, kEnd = 0x7b;
constexpr quint16 kMainVolume = 0x0001, kMainSolid = 0x0008, kMainPassword = 0x0080;
constexpr quint16 kFilePassword = 0x0004, kFileSolid = 0x0010, kFileDirectory = 0x00e0, kFileLarge = 0x0100;
constexpr quint16 kLongBlock = 0x8000;
constexpr quint8 kHostWin32 = 2, kHostUnix = 3;

// A block: the header CRC (low 16 bits of the CRC-32 of the rest of the
// header) before type, flags, size and the type's own fields.
QByteArray block(quint8 type, quint16 flags, const QByteArray &fields) {
  QByteArray head;
  head += char(type);
  le16(head, flags);
  le16(head, quint16(7 + fields.size()));
  head += fields;
  QByteArray out;
  le16(out, quint16(crcOf(head) & 0xffff));
  return out + head;
}

// A file header (or a sub-block of the same layout) followed by its data.
QByteArray fileBlock(quint8 type, const Entry &e, quint16 extraFlags) {
  const QByteArray data = storedData(e);
  quint16 flags = kLongBlock | extraFlags;
  quint8 host = kHostWin32;
  quint32 attr = 0x20;
  switch (e.kind) {
    case Entry::Kind::File:
    case Entry::Kind::HardLink:
    case Entry::Kind::FileCopy:
      break;
    case Entry::Kind::Directory:
      flags |= kFileDirectory;
      attr = 0x10;
      break;
    case Entry::Kind::Symlink:
      host = kHostUnix;
      attr = 0120777;
      break;
  }
  if (e.encrypted) flags |= kFilePassword;
  if (e.largeSizes) flags |= kFileLarge;
  const quint64 size = quint64(data.size());
  const quint64 unpSize = e.unpackedSize.value_or(size);
  QByteArray fields;
  le32(fields, quint32(size));
  le32(fields, quint32(unpSize));
  fields += char(host);
  le32(fields, entryCrc(e));
  le32(fields, kDosTime);
  fields += char(29);    // version needed to unpack
  fields += char(0x30);  // stored
  le16(fields, quint16(e.name.size()));
  le32(fields, attr);
  if (e.largeSizes) {
    le32(fields, quint32(size >> 32));
    le32(fields, quint32(unpSize >> 32));
  }
  fields += e.name;
  return block(type, flags, fields) + data;
}

}  // namespace v4

// --- RAR 5 -----------------------------------------------------------------

namespace v5 {

constexpr quint64 kMain = 1, kFile = 2, kService = 3, kCrypt = 4, kEnd = 5;
constexpr quint64 kHasExtra = 0x0001, kHasData = 0x0002;
constexpr quint64 kArchiveVolume = 0x0001, kArchiveSolid = 0x0004;
constexpr quint64 kFileDirectory = 0x0001, kFileCrc = 0x0004;
constexpr quint64 kHostWindows = 0, kHostUnix = 1;
constexpr quint64 kExtraCrypt = 0x01, kExtraRedirect = 0x05;

// A variable-length integer: seven bits a byte, lowest first, the high bit
// set on every byte but the last.
QByteArray vint(quint64 v) {
  QByteArray out;
  do {
    quint8 byte = v & 0x7f;
    v >>= 7;
    if (v) byte |= 0x80;
    out += char(byte);
  } while (v);
  return out;
}

QByteArray extraRecord(quint64 type, const QByteArray &data) {
  const QByteArray body = vint(type) + data;
  return vint(quint64(body.size())) + body;
}

constexpr quint64 kRedirectUnixSymlink = 1, kRedirectHardLink = 4, kRedirectFileCopy = 5;

// A redirection record: its type, no flags, then the target's name.
QByteArray redirect(quint64 type, const QByteArray &target) {
  return extraRecord(kExtraRedirect, vint(type) + vint(0) + vint(quint64(target.size())) + target);
}

// A header: CRC-32 of everything after it, the size of what follows the size
// field, type, flags, then extra-area and data sizes when present.
QByteArray header(quint64 type, const QByteArray &fields, const QByteArray &extra = {},
                  const QByteArray *data = nullptr) {
  quint64 flags = 0;
  QByteArray sizes;
  if (!extra.isEmpty()) {
    flags |= kHasExtra;
    sizes += vint(quint64(extra.size()));
  }
  if (data) {
    flags |= kHasData;
    sizes += vint(quint64(data->size()));
  }
  const QByteArray body = vint(type) + vint(flags) + sizes + fields + extra;
  const QByteArray sized = vint(quint64(body.size())) + body;
  QByteArray out;
  le32(out, crcOf(sized));
  return out + sized + (data ? *data : QByteArray());
}

QByteArray fileHeader(quint64 type, const Entry &e) {
  const bool redirected =
      e.kind == Entry::Kind::Symlink || e.kind == Entry::Kind::HardLink || e.kind == Entry::Kind::FileCopy;
  const QByteArray data = redirected ? QByteArray() : storedData(e);
  quint64 fileFlags = 0;
  quint64 host = kHostWindows;
  quint64 attr = 0x20;
  QByteArray extra;
  switch (e.kind) {
    case Entry::Kind::File:
      fileFlags |= kFileCrc;
      break;
    case Entry::Kind::Directory:
      fileFlags |= kFileDirectory;
      attr = 0x10;
      break;
    case Entry::Kind::Symlink:
      host = kHostUnix;
      attr = 0120777;
      extra += redirect(kRedirectUnixSymlink, e.data);
      break;
    // A hard link and a file copy are plain files holding no data of their
    // own.
    case Entry::Kind::HardLink:
      extra += redirect(kRedirectHardLink, e.data);
      break;
    case Entry::Kind::FileCopy:
      extra += redirect(kRedirectFileCopy, e.data);
      break;
  }
  if (e.encrypted)  // version 0, no flags, KDF count, salt and IV
    extra += extraRecord(kExtraCrypt, vint(0) + vint(0) + char(15) + QByteArray(32, '\0'));
  QByteArray fields = vint(fileFlags) + vint(e.unpackedSize.value_or(quint64(data.size()))) + vint(attr);
  if (fileFlags & kFileCrc) le32(fields, entryCrc(e));
  fields += vint(0);  // stored, smallest dictionary
  fields += vint(host) + vint(quint64(e.name.size())) + e.name;
  return header(type, fields, extra, &data);
}

}  // namespace v5

}  // namespace

QByteArray rar4(const QList<Entry> &entries, const Options &options) {
  using namespace v4;
  QByteArray out("Rar!\x1a\x07\x00", 7);
  quint16 mainFlags = 0;
  if (options.volume) mainFlags |= kMainVolume;
  if (options.solid) mainFlags |= kMainSolid;
  if (options.encryptedHeaders) mainFlags |= kMainPassword;
  out += block(kMain, mainFlags, QByteArray(6, '\0'));
  if (options.comment) out += fileBlock(kSub, Entry::file("CMT", "An archive comment"), 0);
  for (qsizetype i = 0; i < entries.size(); ++i)
    out += fileBlock(kFile, entries[i], options.solid && i > 0 ? kFileSolid : 0);
  if (options.endBlock) out += block(kEnd, 0x4000, {});
  return out;
}

QByteArray rar5(const QList<Entry> &entries, const Options &options) {
  using namespace v5;
  QByteArray out("Rar!\x1a\x07\x01\x00", 8);
  if (options.encryptedHeaders)  // version 0, no flags, KDF count, salt
    out += header(kCrypt, vint(0) + vint(0) + char(15) + QByteArray(16, '\0'));
  quint64 archiveFlags = 0;
  if (options.volume) archiveFlags |= kArchiveVolume;
  if (options.solid) archiveFlags |= kArchiveSolid;
  out += header(kMain, vint(archiveFlags));
  if (options.comment) out += fileHeader(kService, Entry::file("CMT", "An archive comment"));
  for (const Entry &e : entries) out += fileHeader(kFile, e);
  if (options.endBlock) out += header(kEnd, vint(0));
  return out;
}

}  // namespace rarbuild
