// Binding a database file: open (unpack into temporary files, load the
// index), save the index, close (write the index back, pack, replace).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "recorddb/engine/bf_stream.h"
#include "recorddb/engine/data_file.h"
#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/item_cache.h"
#include "recorddb/engine/rdb_errors.h"
#include "recorddb/engine/scramble.h"
#include "recorddb/engine/temp_files.h"

namespace fs = std::filesystem;

namespace rdb {
namespace {

constexpr std::uint8_t kSignature[4] = {'R', 'D', 'B', 0};
constexpr std::uint8_t kPasswordMark[4] = {'R', 'P', 'W', 0};
constexpr std::uint8_t kIndexMarker[4] = {'R', 'I', 'X', 0};
constexpr std::uint8_t kEmptyDatabase[21] = {'R', 'D', 'B', 0, 0, 0, 0, 0, 'R', 'I', 'X', 0, 5, 0, 0, 0, 0, 0, 0, 0, 0};
// A plain file with a data part of this length would start like a protected one.
constexpr std::int64_t kLengthLikePasswordMark = 0x00575052;
// The smallest index record: an empty key's zero byte and three integers.
constexpr std::int64_t kSmallestRecord = 13;
constexpr std::int64_t kLargestPart = 0x7FFFFFFF;
constexpr const char *kCaseSensitiveEntry = "RDBCaseSensitive";

std::string ExpandFileName(const std::string &name) {
  if (name.empty()) return name;
  std::error_code error;
  const fs::path full = fs::absolute(name, error);
  return error ? name : full.lexically_normal().string();
}

bool FileExists(const std::string &name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

// Modification time in nanoseconds; -1 for a missing file.
std::int64_t FileStamp(const std::string &name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return -1;
  return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// No write permission bit set, or none that applies to this process. The
// bits are looked at first since access() lets the superuser write anything.
bool NobodyMayWrite(const std::string &name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(name.c_str(), W_OK) != 0;
}

bool ReadExactly(TStream &stream, void *buffer, std::size_t n) { return stream.Read(buffer, n) == n; }

std::int32_t LoadInteger(const std::uint8_t *p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
}

void WriteInteger(TStream &out, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  out.WriteBuffer(bytes, 4);
}

// Copies length bytes: a plain part inside the system where it can, else in
// blocks; a protected part is (un)scrambled block by block, and its blocks
// must have the size the format fixes. False when the source ends early.
bool CopyPart(TFileStream &from, TFileStream &to, std::int64_t length, const TSHA1Digest *key,
              void (*scramble)(std::uint8_t *, std::size_t, const TSHA1Digest &)) {
  if (!key)
    if (const std::int64_t copied = to.CopyFrom(from, length); copied >= 0) return copied == length;
  TBlockBuffer buffer;
  const std::size_t block = AllocBlockBuffer(buffer, length);
  if (key && block < ScrambleBlockSize(length)) throw ERDBNoCompress();
  for (std::int64_t left = length; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block), left));
    if (!ReadExactly(from, buffer.get(), n)) return false;
    if (key) scramble(buffer.get(), n, *key);
    to.WriteBuffer(buffer.get(), n);
    left -= static_cast<std::int64_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string &name) { return fs::path(name).parent_path().string(); }

}  // namespace

TRDB::TRDB()
    : itemList_(std::make_unique<TIndexList>()),
      hiddenList_(std::make_unique<TIndexList>()),
      cache_(std::make_unique<TCacheList>()) {
  itemList_->SetSorted(true);
  hiddenList_->SetSorted(true);
}

TRDB::~TRDB() {
  if (fileName_.empty()) return;
  try {
    CloseFile();
  } catch (...) {
    // A destructor cannot report or keep the database open: the database
    // file stays as it was and the temporary files go.
    AbandonFile();
  }
}

void TRDB::SetFileName(const std::string &name) {
  CheckIdle();
  const std::string newName = expandedFileNames_ && !name.empty() ? ExpandFileName(name) : name;
  if (ExpandFileName(fileName_) == ExpandFileName(newName)) return;
  {
    LongOperation busy(*this);
    // A close that fails keeps the database open and bound with its changes,
    // so that the caller can try again or save elsewhere.
    if (!fileName_.empty()) WithFileErrors([this] { CloseFile(); });
    try {
      fileName_ = newName;
      if (!fileName_.empty() && fs::path(fileName_).extension().empty()) fileName_ += ".RDB";
      if (!fileName_.empty()) WithFileErrors([this] { OpenFile(); });
    } catch (...) {
      fileName_.clear();
      throw;
    }
  }
  NotifyFileAssigned();
}

template <class Work>
void TRDB::WithFileErrors(Work work) {
  try {
    work();
  } catch (const EFileError &e) {
    RaiseOsError(e.Errno, e.Path);
  } catch (const EStreamError &) {
    RaiseFileError(-1, kMsgCannotExtend);
  }
}

void TRDB::SetPassword(const TPassword &password) {
  CheckIdle();
  password_ = password.substr(0, 255);
}

void TRDB::SetReadOnly(bool readOnly) {
  CheckIdle();
  StoreReadOnly(readOnly);
}

void TRDB::StoreReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  UpdateNavState();
}

void TRDB::SetFileAssigned(bool assigned) {
  if (assigned == fileAssigned_) return;
  fileAssigned_ = assigned;
  UpdateNavState();
}

void TRDB::NotifyFileAssigned() {
  if (OnFileAssigned) OnFileAssigned(*this);
}

void TRDB::AskOverWrite(bool &ok) {
  if (BeforeOverWrite) BeforeOverWrite(*this, ok);
}

std::int32_t TRDB::CacheSize() const { return cache_->Budget(); }
void TRDB::SetCacheSize(std::int32_t size) {
  CheckIdle();
  cache_->SetBudget(size);
}
int TRDB::CacheFrequency() const { return cache_->HitPercentage(); }
void TRDB::SetCacheFrequency(int) { cache_->ResetCounters(); }

void TRDB::OpenFile() {
  try {
    tag_ = TempTag(fileName_);
    SweepStaleTempFiles(TempFolder(), FolderOf(fileName_), tag_);
    if (!FileExists(fileName_)) CreateEmptyFile();
    // Reset while the list is empty, so no key is dropped.
    itemList_->SetCaseSensitive(false);
    LoadIndex();
    SetFileAssigned(true);
    ReadCaseRule();
    SortItemsWhenOutOfOrder();
  } catch (...) {
    AbandonFile();
    throw;
  }
}

void TRDB::CreateEmptyFile() {
  auto file = OpenStream(fileName_, TFileMode::CreateNew);
  try {
    file->WriteBuffer(kEmptyDatabase, sizeof kEmptyDatabase);
    file->Close();
  } catch (const EStreamError &) {
    file.reset();
    ::unlink(fileName_.c_str());
    RaiseFileError(-1, kMsgCannotExtend);
  }
}

void TRDB::UnpackFile() {
  fileAgeAtOpen_ = FileStamp(fileName_);
  if (NobodyMayWrite(fileName_)) StoreReadOnly(true);
  auto file = OpenStream(fileName_, TFileMode::OpenRead);
  const std::int64_t fileSize = file->Size();
  const auto notValid = [this] { RaiseFileError(-1, kMsgNotValidFile); };

  std::uint8_t word[4];
  if (!ReadExactly(*file, word, 4) || std::memcmp(word, kSignature, 4) != 0) notValid();
  if (!ReadExactly(*file, word, 4)) notValid();
  std::optional<TSHA1Digest> key;
  if (std::memcmp(word, kPasswordMark, 4) == 0) {
    TSHA1Digest stored;
    if (!ReadExactly(*file, stored.data(), stored.size())) notValid();
    if (password_.empty()) AskPassword();
    key = ScrambleKey(password_);
    if (PasswordCheckValue(*key) != stored) {
      password_.clear();
      throw ERDBInvalidPW(kMsgInvalidPassword);
    }
    if (!ReadExactly(*file, word, 4)) notValid();
  }

  // Each part must lie wholly in the file, with room for what follows it.
  const std::int64_t dataLength = LoadInteger(word);
  if (dataLength < 0 || dataLength > fileSize - file->Position() - 8) notValid();
  MakeTempFiles();
  auto data = OpenStream(dataTempName_, TFileMode::OpenReadWrite);
  if (!CopyPart(*file, *data, dataLength, key ? &*key : nullptr, ScrambleOnUnpack)) notValid();
  data->Close();

  if (!ReadExactly(*file, word, 4) || std::memcmp(word, kIndexMarker, 4) != 0) notValid();
  if (!ReadExactly(*file, word, 4)) notValid();
  const std::int64_t indexLength = LoadInteger(word);
  if (indexLength < 0 || indexLength > fileSize - file->Position()) notValid();
  auto index = OpenStream(indexTempName_, TFileMode::OpenReadWrite);
  if (!CopyPart(*file, *index, indexLength, key ? &*key : nullptr, ScrambleOnUnpack)) notValid();
  index->Close();
  file->Close();
}

void TRDB::AskPassword() {
  TPassword password;
  if (OnDemandPassword) OnDemandPassword(*this, password);
  password_ = password.substr(0, 255);
}

void TRDB::MakeTempFiles() {
  // The index file's name follows from the data file's; both are created
  // here, so neither can be someone else's file. The data file stays locked
  // while the database is open, and the index file lives with it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto data = std::make_unique<TTempLock>(MakeTempFileName(TempFolder(), "RDB", tag_));
    const std::string index = IndexTempName(data->Name());
    const int error = CreateTempFile(index);
    if (error == 0) {
      dataTempName_ = data->Name();
      indexTempName_ = index;
      dataLock_ = std::move(data);
      return;
    }
    data->Remove();
    if (error != EEXIST) RaiseOsError(error, index);
  }
  RaiseOsError(EEXIST, TempFolder());
}

void TRDB::RemoveTempFiles() noexcept {
  if (!indexTempName_.empty()) ::unlink(indexTempName_.c_str());
  if (dataLock_) dataLock_->Remove();
  dataLock_.reset();
  dataTempName_.clear();
  indexTempName_.clear();
}

void TRDB::LoadIndex() {
  UnpackFile();
  try {
    dataFile_ = std::make_unique<TDataFile>(dataTempName_);
  } catch (const EFileError &e) {
    RaiseOsError(e.Errno, dataTempName_);
  }
  try {
    std::optional<TBFStream> reader;
    try {
      reader.emplace(indexTempName_, TFileMode::OpenRead, -1);
    } catch (const EFileError &e) {
      RaiseOsError(e.Errno, indexTempName_);
    }
    const std::int64_t indexLength = reader->Size();
    const std::int64_t dataLength = dataFile_->Length();
    savedDataLength_ = dataLength;

    std::int32_t entries = 0;
    if (!reader->ReadInteger(entries) || entries < 0 || entries > (indexLength - 4) / kSmallestRecord)
      RaiseIndexError(kMsgNotValidFile);
    ProgressStart(entries, poLoading);
    itemList_->SetKeyCapacity(entries);
    itemList_->SetSorted(false);
    for (std::int32_t i = 1; i <= entries; ++i) {
      std::string key;
      std::int32_t position = 0, size = 0, flags = 0;
      if (!reader->ReadString(key) || !reader->ReadInteger(position) || !reader->ReadInteger(size) ||
          !reader->ReadInteger(flags))
        RaiseIndexError(kMsgNotValidFile);
      if (position < 0 || size < 0 || std::int64_t{position} + size > dataLength) RaiseIndexError(kMsgNotValidFile);
      const TIndex record{position, size, static_cast<std::uint32_t>(flags)};
      if (record.Flags & TIndex::kHidden) {
        try {
          hiddenIndex_ = hiddenList_->AddIndex(key, record);
        } catch (const ERDBListError &) {
          RaiseIndexError(kMsgIndexNoMemory);
        }
      } else {
        itemIndex_ = itemList_->AddIndex(key, record);
      }
      ProgressStep(i);
    }
    itemIndex_ = 0;
    hiddenIndex_ = 0;
    count_ = itemList_->KeyCount();
    modified_ = false;
    itemList_->ReverseToSorted();
    ProgressEnd();
    key_ = count_ > 0 ? itemList_->KeyAt(0) : TKey();
  } catch (const std::bad_alloc &) {
    RaiseIndexError(kMsgNotValidFile);
  } catch (const ERDBListError &) {
    RaiseIndexError(kMsgNotValidFile);
  }
}

void TRDB::ReadCaseRule() {
  std::int32_t index = 0;
  if (!hiddenList_->SearchKey(kCaseSensitiveEntry, index)) return;
  hiddenIndex_ = index;
  const TIndex record = hiddenList_->IndexAt(index);
  std::uint8_t byte = 0;
  if (record.Size == 1) {
    if (dataFile_->ReadAt(record.Position, &byte, 1) != 1) RaiseIndexError(kMsgNotValidFile);
  }
  itemList_->SetCaseSensitive(byte == 1);
}

void TRDB::SortItemsWhenOutOfOrder() {
  // Look-ups are binary searches: a file whose items are not in order would
  // hide some of them.
  if (itemList_->InOrder()) return;
  itemList_->SortKeys();
  key_ = count_ > 0 ? itemList_->KeyAt(itemIndex_) : TKey();
}

void TRDB::SaveIndex() {
  LongOperation busy(*this);
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (readOnly_ || !modified_) return;
  WithFileErrors([this] {
    ProgressStart(count_, poSaving);
    TTempBFStream out(indexTempName_, tag_);
    WriteIndex(out);
    out.Commit();
  });
  modified_ = false;
  savedDataLength_ = dataFile_->Length();
  ProgressEnd();
}

void TRDB::WriteIndex(TBFStream &out) {
  out.WriteInteger(hiddenList_->KeyCount() + itemList_->KeyCount());
  const auto writeRecord = [&out](const TIndexList &list, std::int32_t i) {
    const TIndex record = list.IndexAt(i);
    out.WriteString(list.KeyAt(i));
    out.WriteInteger(record.Position);
    out.WriteInteger(record.Size);
    out.WriteInteger(static_cast<std::int32_t>(record.Flags));
  };
  for (std::int32_t i = hiddenList_->KeyCount() - 1; i >= 0; --i) writeRecord(*hiddenList_, i);
  for (std::int32_t i = itemList_->KeyCount() - 1, step = 0; i >= 0; --i, ++step) {
    ProgressStep(step);
    writeRecord(*itemList_, i);
  }
}

void TRDB::CloseFile() {
  if (!fileAssigned_) return;
  WriteBack();
  itemIndex_ = 0;
  key_.clear();
  count_ = 0;
  modified_ = false;
  SetFileAssigned(false);
  password_.clear();
}

void TRDB::WriteBack() {
  ProgressStart(count_, poClosing);
  if (readOnly_ || !saveOnClose_) {
    for (std::int32_t step = 0; step < itemList_->KeyCount(); ++step) ProgressStep(step);
  } else {
    TTempBFStream out(indexTempName_, tag_);
    WriteIndex(out);
    out.Commit();
    modified_ = false;
    savedDataLength_ = dataFile_->Length();
  }
  // Until the packed file is in place the database stays as it is.
  PackFile();
  hiddenList_->EmptyAndClear();
  itemList_->EmptyAndClear();
  cache_->ClearCache();
  dataFile_.reset();
  RemoveTempFiles();
  modified_ = false;
  ProgressEnd();
}

void TRDB::PackFile() {
  if (readOnly_) return;
  std::string target = fileName_;
  if (fileAgeAtOpen_ != 0 && FileStamp(target) != fileAgeAtOpen_) {
    bool ok = false;
    AskOverWrite(ok);
    if (!ok) {
      // Someone else's file stays; ours goes beside it.
      fs::path beside(target);
      do beside = beside.parent_path() / ("1." + beside.filename().string());
      while (FileExists(beside.string()));
      target = beside.string();
    }
  }

  // The data part is copied from its file: what still waits in memory goes
  // there first.
  dataFile_->Flush();
  // Beside the database, so that putting it in place is one rename.
  TTempLock output = MakeTempFileName(FolderOf(target), "RDD", tag_);
  try {
    auto out = OpenStream(output.Name(), TFileMode::OpenReadWrite);
    out->WriteBuffer(kSignature, 4);
    std::optional<TSHA1Digest> key;
    if (!password_.empty()) {
      key = ScrambleKey(password_);
      const TSHA1Digest check = PasswordCheckValue(*key);
      out->WriteBuffer(kPasswordMark, 4);
      out->WriteBuffer(check.data(), check.size());
    }
    // Written from copies without the unreferenced bytes when those are
    // worth leaving out; the open database keeps its own files either way.
    TTempLock compactData, compactIndex;
    std::int64_t dataLength = dataFile_->Length();
    const bool compact = compactOnClose_ && CompactParts(compactData, compactIndex, dataLength);
    const struct Cleanup {
      TTempLock &data, &index;
      ~Cleanup() {
        data.Remove();
        index.Remove();
      }
    } cleanup{compactData, compactIndex};
    WritePart(*out, compact ? compactData.Name() : dataTempName_, dataLength, key ? &*key : nullptr);
    out->WriteBuffer(kIndexMarker, 4);
    WritePart(*out, compact ? compactIndex.Name() : indexTempName_, -1, key ? &*key : nullptr);
    out->Close(true);
    ReplaceFile(output.Name(), target);
  } catch (...) {
    output.Remove();
    throw;
  }
  output.Release();
  fileName_ = target;
  fileAgeAtOpen_ = FileStamp(fileName_);
}

void TRDB::WritePart(TFileStream &out, const std::string &name, std::int64_t length, const TSHA1Digest *scrambleKey) {
  auto part = OpenStream(name, TFileMode::OpenRead);
  const bool data = length >= 0;
  if (!data) length = part->Size();
  if (length >= kLargestPart) RaiseFileError(-1, kMsgCannotExtend);
  // Only the data part's length can stand where the password mark would.
  const bool pad = !scrambleKey && data && length == kLengthLikePasswordMark;
  WriteInteger(out, length + (pad ? 1 : 0));
  if (!CopyPart(*part, out, length, scrambleKey, ScrambleOnPack)) throw EStreamError("Stream read error");
  if (pad) out.WriteBuffer("", 1);
}

std::unique_ptr<TFileStream> TRDB::OpenStream(const std::string &name, TFileMode mode) const {
  try {
    return std::make_unique<TFileStream>(name, mode);
  } catch (const EFileError &e) {
    RaiseOsError(e.Errno, name);
  }
}

void TRDB::AbandonFile() noexcept {
  dataFile_.reset();
  RemoveTempFiles();
  hiddenList_->EmptyAndClear();
  itemList_->EmptyAndClear();
  itemList_->SetSorted(true);
  cache_->ClearCache();
  itemIndex_ = 0;
  hiddenIndex_ = 0;
  count_ = 0;
  key_.clear();
  modified_ = false;
  SetFileAssigned(false);
  // A password that opened nothing must not protect the next plain file.
  password_.clear();
}

void TRDB::RaiseFileError(int number, const char *format) const {
  switch (number) {
    case -1:
      throw ERDBFileError(FormatMessage(format, fileName_));
    case -2:
      throw ERDBFileError(FormatMessage("Could not find the file %s", fileName_));
    case -3:
      throw ERDBFileError("The drive you are trying to access is not ready");
    case -4:
      throw ERDBFileError("No more file handles are available");
    case -5:
      throw ERDBFileError(FormatMessage("The file %s seems to be in use by another program", fileName_));
    case -101:
      throw ERDBFileError("The drive is full");
    default:
      throw ERDBFileError(FormatMessage("Unidentified problem -  %s", std::to_string(number)));
  }
}

void TRDB::RaiseOsError(int error, const std::string &path) const {
  switch (error) {
    case ENOENT: {
      // A missing folder is told apart from a missing file.
      const fs::path folder = fs::path(ExpandFileName(path)).parent_path();
      RaiseFileError(path.empty() || FileExists(folder.string()) ? -2 : -3, nullptr);
    }
    case ENOTDIR:
      RaiseFileError(-3, nullptr);
    case EMFILE:
    case ENFILE:
      RaiseFileError(-4, nullptr);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      RaiseFileError(-5, nullptr);
    case ENOSPC:
    case EDQUOT:
      RaiseFileError(-101, nullptr);
    default:
      throw ERDBFileError(FormatMessage("Unidentified problem -  %s", std::to_string(-error)));
  }
}

void TRDB::RaiseIndexError(const char *format) const { throw ERDBIndexError(FormatMessage(format, fileName_)); }

void TRDB::ProgressStart(std::int32_t count, TProgressOrigin kind) {
  progressStepSize_ = count / 10 + 1;
  progressKind_ = kind;
}

void TRDB::ProgressStep(std::int32_t position) {
  if (position % progressStepSize_ == 0)
    ReportProgress(static_cast<int>(std::int64_t{position} * 10 / progressStepSize_), progressKind_);
}

void TRDB::ProgressEnd() { ReportProgress(0, progressKind_); }

void TRDB::ReportProgress(int percent, TProgressOrigin kind) {
  if (ProgressUpdate) ProgressUpdate(*this, percent, kind);
}

}  // namespace rdb
