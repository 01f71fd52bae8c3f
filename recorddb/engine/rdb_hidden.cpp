// Hidden entries: metadata beside the items, under keys of their own.

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/key_lists.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

// Raises ERDBBadKey naming the key; being noreturn, it lets callers treat a missing key as the end
// of the call.
[[noreturn]] void NoSuchKey(const TKey &key) { throw ERDBBadKey(FormatMessage("The key '%s' does not exist", key)); }

}  // namespace

// The key is searched exactly as given. A hit makes that entry current, and Change, Read and Size
// then act on it; a miss leaves the current entry where it was.
bool TRDB::FindHiddenEntry(const TKey &key) {
  CheckIdle();
  std::int32_t index = 0;
  if (!hiddenList_->SearchKey(key, index)) return false;
  hiddenIndex_ = index;
  return true;
}

// On a miss, SearchKey leaves in index the position the new entry is inserted at. If
// ReadOnlyViolation only warns, nothing is added.
void TRDB::AddHiddenEntry(const void *buffer, std::size_t size, const TKey &key) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (readOnly_) return ReadOnlyViolation();
  const std::string stored(StoredKey(key));
  std::int32_t index = 0;
  if (hiddenList_->SearchKey(stored, index)) RaiseIndexError(kMsgDuplicateKey);

  const auto *bytes = static_cast<const std::uint8_t *>(buffer);
  // The kHidden flag makes AppendData raise an index error rather than a file error when the data
  // part cannot grow.
  AddEntry(*hiddenList_, index, stored, std::vector<std::uint8_t>(bytes, bytes + size), TIndex::kHidden);
  hiddenIndex_ = index;
  modified_ = true;
}

// Has no key: it replaces whichever hidden entry is current, meaning the one last found or added.
void TRDB::ChangeHiddenEntry(const void *buffer, std::size_t size) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (hiddenList_->KeyCount() == 0) return NoDataViolation();
  if (readOnly_) return ReadOnlyViolation();
  const auto *bytes = static_cast<const std::uint8_t *>(buffer);
  // Passing false clears kCompressed, so the bytes are read back as they were given.
  ReplaceData(*hiddenList_, hiddenIndex_, std::vector<std::uint8_t>(bytes, bytes + size), false);
  modified_ = true;
}

void TRDB::ClearHiddenEntries(const TKey &prefix) {
  CheckIdle();
  if (prefix.empty()) {
    // Marked modified, so that the removal is saved like any other.
    modified_ = modified_ || hiddenList_->KeyCount() > 0;
    hiddenList_->EmptyAndClear();
    hiddenIndex_ = 0;
    return;
  }
  // The keys are collected first because each deletion shifts the positions of the entries after
  // it.
  std::vector<std::string> keys;
  ListHiddenKeys(keys, prefix);
  for (const auto &key : keys) DeleteHiddenEntry(key);
}

void TRDB::DeleteHiddenEntry(const TKey &key) {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (readOnly_) return ReadOnlyViolation();
  if (!FindHiddenEntry(key)) NoSuchKey(key);
  hiddenList_->DeleteIndex(hiddenIndex_);
  // Steps back so the current entry stays inside the shorter list: deleting entry 3 of 5 makes
  // entry 2 current. Deleting entry 0 keeps 0, and that is past the end once the list is empty.
  if (hiddenIndex_ > 0) --hiddenIndex_;
  modified_ = true;
}

bool TRDB::HiddenEntryAsBoolean(const TKey &key) {
  if (!FindHiddenEntry(key)) NoSuchKey(key);
  const TIndex record = hiddenList_->IndexAt(hiddenIndex_);
  // Only a one-byte entry holding 1 is true; any other size or value reads as false.
  return record.Size == 1 && ReadData(record)[0] == 1;
}

std::string TRDB::HiddenEntryAsString(const TKey &key) {
  if (!FindHiddenEntry(key)) NoSuchKey(key);
  const std::vector<std::uint8_t> bytes = ReadData(hiddenList_->IndexAt(hiddenIndex_));
  const std::string text(bytes.begin(), bytes.end());
  // Cuts at the first NUL, the terminator WriteHiddenString adds; with no NUL the whole entry is
  // returned.
  return text.substr(0, text.find('\0'));
}

std::vector<std::uint8_t> TRDB::ReadHiddenEntry() {
  CheckIdle();
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (hiddenList_->KeyCount() == 0) {
    // If the warning handler returns instead of throwing, the caller gets no bytes.
    NoDataViolation();
    return {};
  }
  return ReadData(hiddenList_->IndexAt(hiddenIndex_));
}

std::int32_t TRDB::HiddenEntrySize() {
  CheckIdle();
  if (hiddenList_->KeyCount() == 0) {
    NoDataViolation();
    return 0;
  }
  return hiddenList_->IndexAt(hiddenIndex_).Size;
}

std::int32_t TRDB::ListHiddenKeys(std::vector<std::string> &list, const TKey &prefix) const {
  CheckIdle();
  list.clear();
  for (std::int32_t i = 0; i < hiddenList_->KeyCount(); ++i) {
    const std::string_view key = hiddenList_->KeyAt(i);
    // A plain byte-wise prefix test, whatever the case sensitivity. An empty prefix takes every
    // key, in list order.
    if (key.substr(0, prefix.size()) == prefix) list.emplace_back(key);
  }
  return static_cast<std::int32_t>(list.size());
}

void TRDB::WriteHiddenString(const TKey &key, const std::string &text) {
  std::string bytes = text;
  bytes.push_back('\0');
  // The terminating NUL is part of the stored bytes. A hit here made the entry current, so
  // ChangeHiddenEntry replaces that same entry.
  if (FindHiddenEntry(key))
    ChangeHiddenEntry(bytes.data(), bytes.size());
  else
    AddHiddenEntry(bytes.data(), bytes.size(), key);
}

}  // namespace rdb
