#include "workbench/update/rar/libarchiverar.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>
#include <QFile>

#include <memory>

#include "workbench/update/rar/entryfile.h"
#include "workbench/update/rar/rarindex.h"

namespace rar {

namespace {

constexpr qsizetype kBlockSize = 64 * 1024;

struct ReaderDeleter {
  void operator()(archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

Reader openReader(const QString &path) {
  Reader reader(archive_read_new());
  if (!reader) return {};
  archive_read_support_format_rar(reader.get());
  archive_read_support_format_rar5(reader.get());
  if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) return {};
  return reader;
}

// Names come as UTF-8 when libarchive could convert them, else as stored.
QString entryName(archive_entry *entry) {
  if (const char *utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
  return QString::fromLocal8Bit(archive_entry_pathname(entry));
}

int openRefusal(const RarIndex &index) {
  if (!index.readable) return BadArchive;
  if (index.encryptedHeaders) return MissingPassword;
  if (index.volume || index.comment || (index.solid && index.format == RarIndex::Format::Rar4)) return UnknownFormat;
  return Success;
}

// libarchive's own CRC checks leave stored entries out, so every entry's
// data is checked here.
class DataCheck {
 public:
  void add(const char *data, qsizetype size) {
    crc_ = quint32(crc32(crc_, reinterpret_cast<const Bytef *>(data), uInt(size)));
  }
  bool matches(const RarIndexEntry &entry) const { return !entry.crc || *entry.crc == crc_; }

 private:
  quint32 crc_ = 0;
};

}  // namespace

struct OpenArchive {
  QString path;
  RarIndex index;
  Reader reader;
  archive_entry *entry = nullptr;
  qsizetype next = 0;    // the entry the next header read returns
  bool current = false;  // a header was read and its entry not processed yet
  ProcessDataProc processData = nullptr;

  const RarIndexEntry &currentIndex() const { return index.entries[next - 1]; }

  // Reads the current entry's data through to its end. Returns Success,
  // BadData (failed read or CRC, or other than the declared size), or what
  // `consume` returned to stop. Reading stops as soon as the data runs past
  // its declared size.
  template <typename Consume>
  int readData(Consume &&consume) {
    char block[kBlockSize];
    DataCheck check;
    const qint64 declared = currentIndex().unpSize;
    qint64 produced = 0;
    while (true) {
      const la_ssize_t n = archive_read_data(reader.get(), block, sizeof block);
      if (n == 0) return produced == declared && check.matches(currentIndex()) ? Success : BadData;
      if (n < 0) return BadData;
      produced += n;
      if (produced > declared) return BadData;
      check.add(block, n);
      if (const int stop = consume(block, qsizetype(n)); stop != Success) return stop;
    }
  }

  // Anything but a plain file or folder, as the block headers or libarchive
  // tell it: a link of either kind, a file copy, a device, a FIFO, a socket.
  bool special() const {
    const auto type = archive_entry_filetype(entry);
    return currentIndex().special || (type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) ||
           archive_entry_symlink(entry);
  }

  int test() {
    if (special()) return CreateFailed;
    if (archive_entry_filetype(entry) != AE_IFREG) return Success;
    return readData([](const char *, qsizetype) { return Success; });
  }

  int unpack(const QString &destPath) {
    const auto parts = entryPathParts(entryName(entry));
    if (!parts || special()) return CreateFailed;
    if (archive_entry_filetype(entry) == AE_IFDIR) return makeEntryFolders(destPath, *parts) ? Success : CreateFailed;
    EntryFile file;
    if (!file.open(destPath, *parts)) return CreateFailed;
    const int code = readData([&](const char *data, qsizetype size) {
      if (processData && processData(reinterpret_cast<unsigned char *>(const_cast<char *>(data)), int(size)) <= 0)
        return int(Cancelled);
      return file.write(data, size) ? int(Success) : int(WriteFailed);
    });
    if (code != Success) return code;
    return file.commit() ? Success : CreateFailed;
  }
};

namespace {

OpenArchive *opened(Handle h) { return static_cast<OpenArchive *>(h); }

}  // namespace

Handle LibarchiveRar::RAROpenArchive(RAROpenArchiveData &ArchiveData) {
  ArchiveData.CmtSize = 0;
  ArchiveData.CmtState = 0;
  auto archive = std::make_unique<OpenArchive>();
  archive->path = ArchiveData.ArcName;
  QFile file(ArchiveData.ArcName);
  if (!file.open(QIODevice::ReadOnly)) {
    ArchiveData.OpenResult = OpenFailed;
    return nullptr;
  }
  archive->index = readRarIndex(file);
  ArchiveData.OpenResult = unsigned(openRefusal(archive->index));
  if (ArchiveData.OpenResult != Success) return nullptr;
  archive->reader = openReader(archive->path);
  if (!archive->reader) {
    ArchiveData.OpenResult = BadArchive;
    return nullptr;
  }
  return archive.release();
}

// Volume sets are refused at open, so no volume is ever asked for.
void LibarchiveRar::RARSetChangeVolProc(Handle, ChangeVolProc) {}

void LibarchiveRar::RARSetProcessDataProc(Handle hArcData, ProcessDataProc Proc) {
  opened(hArcData)->processData = Proc;
}

int LibarchiveRar::RARReadHeader(Handle hArcData, RARHeaderData &HeaderData) {
  OpenArchive &a = *opened(hArcData);
  a.current = false;
  const int r = archive_read_next_header(a.reader.get(), &a.entry);
  const qsizetype known = a.index.entries.size();
  if (r == ARCHIVE_EOF) return a.index.complete && a.next == known ? EndArchive : BadData;
  if (r < ARCHIVE_WARN || a.next >= known) return BadData;
  const RarIndexEntry &e = a.index.entries[a.next++];
  a.current = true;
  HeaderData.ArcName = a.path;
  HeaderData.FileName = entryName(a.entry);
  HeaderData.Flags = e.flags;
  HeaderData.PackSize = e.packSize;
  HeaderData.UnpSize = e.unpSize;
  HeaderData.HostOS = e.hostOS;
  HeaderData.FileCRC = e.crc.value_or(0);
  HeaderData.FileTime = e.dosTime;
  HeaderData.UnpVer = e.unpVer;
  HeaderData.Method = e.method;
  HeaderData.FileAttr = e.attr;
  HeaderData.CmtSize = 0;
  HeaderData.CmtState = 0;
  return Success;
}

// There is no decryption here: encrypted entries are refused whatever the
// password.
void LibarchiveRar::RARSetPassword(Handle, const QString &) {}

int LibarchiveRar::RARProcessFile(Handle hArcData, int Operation, const QString &DestPath) {
  OpenArchive &a = *opened(hArcData);
  if (!a.current) return BadData;
  a.current = false;
  // A skipped entry's data is passed over by the next header read.
  if (Operation == Skip) return Success;
  if (a.currentIndex().flags & EntryEncrypted) return MissingPassword;
  return Operation == Extract ? a.unpack(DestPath) : a.test();
}

int LibarchiveRar::RARCloseArchive(Handle hArcData) {
  if (!hArcData) return CloseFailed;
  delete opened(hArcData);
  return Success;
}

RarLibrary &defaultLibrary() {
  static LibarchiveRar library;
  return library;
}

}  // namespace rar
