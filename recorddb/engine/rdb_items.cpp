// Items: the current item, look-up by key, storing and reading item data.
//
// Every change writes its data first, then touches the key lists, then the
// cache, then fires its events: a write that fails leaves the database as it
// was.

#include <limits>
#include <new>

#include "recorddb/engine/compress_stream.h"
#include "recorddb/engine/data_file.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/item_cache.h"
#include "recorddb/engine/key_lists.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

// Rewinds the stream when the scope ends, whatever happened.
class Rewind {
 public:
  // The destructor swallows errors, because an exception escaping it during stack unwinding would
  // terminate the program.
  explicit Rewind(TStream &stream) : stream_(stream) {}
  ~Rewind() {
    try {
      stream_.SetPosition(0);
    } catch (...) {
    }
  }

 private:
  TStream &stream_;
};

}  // namespace

// A handler that is not set is simply skipped.
void TRDB::Notify(const TNotifyEvent &event) {
  if (event) event(*this);
}

void TRDB::ReadOnlyViolation() {
  // Throws when no warning handler is set; otherwise it warns and returns, and each caller then
  // returns without doing its work. The NoData and OutOfBounds violations follow the same pattern.
  if (!WarnReadOnly) throw ERDBReadOnly(FormatMessage("%s is marked as read-only", fileName_));
  WarnReadOnly(*this);
}

void TRDB::NoDataViolation() {
  if (!WarnNoData) throw ERDBNoData(FormatMessage("File %s is empty", fileName_));
  WarnNoData(*this);
}

void TRDB::OutOfBoundsViolation() {
  if (!WarnOutOfBounds) throw ERDBOutOfBounds(kMsgListIndexOutOfBounds);
  WarnOutOfBounds(*this);
}

// Makes the item current and copies its key into key_, then fires OnNavigate; both violations
// leave the current item unchanged.
void TRDB::GoToIndex(std::int32_t index) {
  CheckIdle();
  if (count_ == 0) return NoDataViolation();
  if (index < 0 || index >= count_) return OutOfBoundsViolation();
  itemIndex_ = index;
  key_ = itemList_->KeyAt(index);
  Notify(OnNavigate);
}

TKey TRDB::GetKey(std::int32_t index) {
  CheckIdle();
  if (count_ == 0) {
    NoDataViolation();
    return {};
  }
  if (index < 0 || index >= count_) {
    OutOfBoundsViolation();
    return {};
  }
  return TKey(itemList_->KeyAt(index));
}

bool TRDB::FindKey(const TKey &key) {
  CheckIdle();
  std::int32_t index = 0;
  if (!itemList_->SearchKey(key, index)) return false;
  // OnNavigate fires before OnFound. A miss moves nothing.
  GoToIndex(index);
  Notify(OnFound);
  return true;
}

bool TRDB::IsCompressed(std::int32_t index) {
  CheckIdle();
  if (count_ == 0) {
    NoDataViolation();
    return false;
  }
  if (index < 0 || index >= count_) {
    OutOfBoundsViolation();
    return false;
  }
  return (itemList_->IndexAt(index).Flags & TIndex::kCompressed) != 0;
}

bool TRDB::IsCaseSensitive() const { return itemList_->CaseSensitive(); }

// The returned span points either into held or into the memory stream's own vector, so it stays
// valid only while those live unchanged. Any other kind of stream is read whole from position 0.
std::span<const std::uint8_t> TRDB::StoredBytes(TStream &stream, bool compress, std::vector<std::uint8_t> &held) const {
  if (compress) {
    TMemoryStream compressed;
    CompressStream(stream, compressed);
    held = compressed.Bytes();
    return held;
  }
  if (const auto *memory = dynamic_cast<const TMemoryStream *>(&stream)) return memory->Bytes();
  stream.SetPosition(0);
  held.resize(static_cast<std::size_t>(stream.Size()));
  stream.ReadBuffer(held.data(), held.size());
  return held;
}

void TRDB::CutData(std::int64_t length) noexcept {
  try {
    // The cut is best-effort: a failure is ignored.
    dataFile_->Cut(length);
  } catch (const EStreamError &) {
    // The length in memory still says where the data part ends; the next
    // append writes over what is left beyond it.
  }
}

std::int32_t TRDB::AppendData(std::span<const std::uint8_t> bytes, bool indexError) {
  const std::int64_t position = dataFile_->Length();
  // Positions are stored as int32, so the data must end within that range: at length
  // 2,147,483,000, appending 1,000 bytes does not fit and raises instead.
  const bool fits = std::int64_t(bytes.size()) <= std::numeric_limits<std::int32_t>::max() - position;
  if (!fits || !dataFile_->Append(bytes)) {
    if (indexError) RaiseIndexError(kMsgCannotExtend);
    RaiseFileError(-1, kMsgCannotExtend);
  }
  return static_cast<std::int32_t>(position);
}

void TRDB::AddEntry(TIndexList &list, std::int32_t index, const std::string &key, std::span<const std::uint8_t> bytes,
                    std::uint32_t flags) {
  // Data is appended before the key goes into the list. If the insertion throws, the data part is
  // cut back to its old length, so the list never points at unwritten bytes.
  const std::int64_t lengthBefore = dataFile_->Length();
  const TIndex record{AppendData(bytes, flags & TIndex::kHidden), static_cast<std::int32_t>(bytes.size()), flags};
  try {
    list.InsertIndex(index, key, record);
  } catch (...) {
    CutData(lengthBefore);
    RaiseIndexError(kMsgIndexNoMemory);
  }
}

void TRDB::ReplaceData(TIndexList &list, std::int32_t index, std::span<const std::uint8_t> bytes, bool compressed) {
  const TIndex old = list.IndexAt(index);
  const auto size = static_cast<std::int64_t>(bytes.size());
  TIndex record = old;
  record.Size = static_cast<std::int32_t>(size);
  record.Flags = compressed ? old.Flags | TIndex::kCompressed : old.Flags & ~TIndex::kCompressed;
  // Overwrites in place only when the new bytes fit the old slot and that slot lies at or beyond
  // savedDataLength_. Example: an old record of 100 bytes at 5000, savedDataLength_ 4000, new data
  // of 80 bytes: overwritten there, Size becomes 80. In every other case the bytes are appended
  // and the old ones stay where they were.
  if (old.Size >= size && old.Position >= savedDataLength_) {
    // The list takes the new record before the bytes are overwritten, and
    // can always go back to the old one.
    try {
      list.SetIndexAt(index, record);
    } catch (...) {
      RaiseIndexError(kMsgIndexNoMemory);
    }
    if (!dataFile_->Overwrite(old.Position, bytes)) {
      // The old record is restored so the list matches the bytes still on disk.
      list.SetIndexAt(index, old);
      RaiseFileError(-1, kMsgCannotExtend);
    }
    return;
  }
  const std::int64_t lengthBefore = dataFile_->Length();
  record.Position = AppendData(bytes, false);
  try {
    list.SetIndexAt(index, record);
  } catch (...) {
    CutData(lengthBefore);
    RaiseIndexError(kMsgIndexNoMemory);
  }
}

std::vector<std::uint8_t> TRDB::ReadData(const TIndex &record) {
  // The bounds check is done in 64 bits so that Position plus Size cannot overflow. A short read
  // counts as an invalid file too.
  if (record.Position < 0 || record.Size < 0 || std::int64_t{record.Position} + record.Size > dataFile_->Length())
    RaiseIndexError(kMsgNotValidFile);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(record.Size));
  if (dataFile_->ReadAt(record.Position, bytes.data(), bytes.size()) != bytes.size()) RaiseIndexError(kMsgNotValidFile);
  return bytes;
}

void TRDB::AddItem(TStream &stream, const TKey &key) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  Rewind rewind(stream);
  stream.SetPosition(0);
  if (readOnly_) return ReadOnlyViolation();
  const std::string stored(StoredKey(key));
  std::int32_t index = 0;
  if (itemList_->SearchKey(stored, index)) RaiseIndexError(kMsgDuplicateKey);

  std::vector<std::uint8_t> held;
  const std::span<const std::uint8_t> bytes = StoredBytes(stream, compression_, held);
  AddEntry(*itemList_, index, stored, bytes, compression_ ? TIndex::kCompressed : 0);
  itemIndex_ = index;
  key_ = itemList_->KeyAt(itemIndex_);
  // The cache is given the stream's own plain bytes, not the compressed ones stored.
  cache_->AddToCache(stream, key_);
  count_ = itemList_->KeyCount();
  modified_ = true;
  Notify(OnAdded);
  Notify(OnNavigate);
}

void TRDB::ChangeItem(TStream &stream) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (count_ == 0) return NoDataViolation();
  if (readOnly_) return ReadOnlyViolation();
  Rewind rewind(stream);
  std::vector<std::uint8_t> held;
  const std::span<const std::uint8_t> bytes = StoredBytes(stream, compression_, held);
  ReplaceData(*itemList_, itemIndex_, bytes, compression_);
  // The old cache entry is dropped before the new bytes are added, so a later read cannot return
  // stale data.
  cache_->RemoveFromCache(key_);
  cache_->AddToCache(stream, key_);
  count_ = itemList_->KeyCount();
  modified_ = true;
  stream.SetPosition(0);
  Notify(OnChanged);
}

void TRDB::ExpandItem(const TIndex &record, TStream &stream) {
  std::vector<std::uint8_t> bytes = ReadData(record);
  if (record.Flags & TIndex::kCompressed) {
    TMemoryStream stored(std::move(bytes));
    // The stored (compressed) size is passed as the length of the input to expand.
    ExpandStream(stored, stream, record.Size);
  } else {
    stream.WriteBuffer(bytes.data(), bytes.size());
  }
}

void TRDB::ReadItem(TStream &stream) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (count_ == 0) return NoDataViolation();
  try {
    stream.SetSize(0);
    stream.SetPosition(0);
    std::int32_t cached = 0;
    // Cached items skip the data part. A miss reads and expands the item, then caches its plain
    // bytes for next time.
    if (cache_->SearchKey(key_, cached)) {
      cache_->FetchFromCache(stream, cached);
    } else {
      ExpandItem(itemList_->IndexAt(itemIndex_), stream);
      stream.SetPosition(0);
      cache_->AddToCache(stream, key_);
    }
    stream.SetPosition(0);
  } catch (const ERDBNoCompress &) {
    throw;
  } catch (const ERDBIndexError &) {
    throw;
  } catch (const std::bad_alloc &) {
    throw ERDBNoCompress();
  } catch (const std::exception &) {
    RaiseIndexError(kMsgNotValidFile);
  }
}

void TRDB::RenameItem(TStream &stream, const TKey &newKey) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (readOnly_) return ReadOnlyViolation();
  if (count_ == 0) {
    // If NoDataViolation only warns, the rename turns into adding the item.
    NoDataViolation();
    return AddItem(stream, newKey);
  }
  const std::string stored(StoredKey(newKey));
  std::int32_t at = 0;
  if (itemList_->SearchKey(stored, at)) RaiseIndexError(kMsgDuplicateKey);

  Rewind rewind(stream);
  std::vector<std::uint8_t> held;
  const std::span<const std::uint8_t> bytes = StoredBytes(stream, compression_, held);
  const TKey oldKey = key_;
  const std::int32_t added = at;
  // The new entry is added before the old one is removed, so a failing append or insertion leaves
  // the old item intact.
  AddEntry(*itemList_, added, stored, bytes, compression_ ? TIndex::kCompressed : 0);
  // Example: with current 4 and the new key inserted at 2, the old entry moves to 5 and, once it
  // is deleted, the new entry is at 2. With the new key at 7 instead, the old entry stays at 4 and
  // the new one ends up at 6.
  const std::int32_t old = added <= itemIndex_ ? itemIndex_ + 1 : itemIndex_;
  cache_->RemoveFromCache(oldKey);
  itemList_->DeleteIndex(old);
  itemIndex_ = old < added ? added - 1 : added;
  key_ = itemList_->KeyAt(itemIndex_);
  cache_->AddToCache(stream, key_);
  count_ = itemList_->KeyCount();
  modified_ = true;
  LeaveEditStates();
  Notify(OnDeleted);
  Notify(OnAdded);
  Notify(OnNavigate);
}

}  // namespace rdb
