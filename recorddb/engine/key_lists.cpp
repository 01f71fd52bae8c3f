/*
 * Keeps pointers in a paged array and, on top of it, a list of keys with attached objects.
 * TRDBList keeps a directory of pages, each a ring with its own start. SetCapacity rebuilds that
 * layout; InsertAt and DeleteAt shift entries within one page and pass one entry across each later
 * page. TRDBStringList takes each key and object as a KeyEntry from pool_ and holds the entry
 * pointers in a TRDBList. Searching, sorting, order checks and case-variant removal all go through
 * the virtual Compare, so SearchKey is right only while the entries are in that order.
 */
#include "recorddb/engine/key_lists.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "recorddb/engine/key_compare.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

void **AllocatePointers(std::int32_t n) {
  void **block = new (std::nothrow) void *[n]();
  if (!block) throw ERDBListError(kMsgNoMemory);
  return block;
}

// The smallest r >= 1 with 4^r above n.
int ShiftForCapacity(std::int64_t n) {
  // Example: n = 0 gives r = 1 (capacity 4), n = 4 gives r = 2 (capacity 16), n = 17 gives r = 3
  // (capacity 64).
  int r = 1;
  while ((std::int64_t{1} << (2 * r)) <= n) ++r;
  return r;
}

}  // namespace

std::string_view StoredKey(std::string_view key) {
  constexpr std::size_t kMaxKeyLength = 255;
  // find gives npos when there is no zero byte, so the minimum is 255 and substr clamps to the
  // key's length: a 300-byte key keeps 255 bytes, and a zero byte after "a" leaves just "a".
  return key.substr(0, std::min(key.find('\0'), kMaxKeyLength));
}

TRDBList::TRDBList() { SetCapacity(0); }

TRDBList::~TRDBList() {
  ReleasePages();
  delete[] directory_;
  delete[] starts_;
}

void TRDBList::SetCapacity(std::int64_t n) {
  const int r = ShiftForCapacity(n);
  const std::int64_t capacity = std::int64_t{1} << (2 * r);
  // Checked before anything is allocated, so a refused size leaves the list untouched; shrinking
  // is allowed while the new capacity still holds Count entries.
  if (capacity < count_ || capacity > kMaxCapacity) throw ERDBListError(kMsgListIndexOutOfBounds);
  if (capacity == capacity_) return;

  // Every new page is in hand before an old one goes, so running out of
  // memory half-way leaves the list as it was.
  const std::int32_t pageSize = std::int32_t{1} << r;
  // Pages needed for Count entries at the new size, rounded up: 5 entries in pages of 4 need 2.
  const std::int32_t pageCount = count_ == 0 ? 0 : ((count_ - 1) >> r) + 1;
  void ***directory = reinterpret_cast<void ***>(AllocatePointers(pageSize));
  std::int32_t *starts = new (std::nothrow) std::int32_t[pageSize]();
  try {
    if (!starts) throw ERDBListError(kMsgNoMemory);
    for (std::int32_t p = 0; p < pageCount; ++p) directory[p] = AllocatePointers(pageSize);
  } catch (...) {
    for (std::int32_t p = 0; p < pageCount; ++p) delete[] directory[p];
    delete[] directory;
    delete[] starts;
    throw;
  }
  // PointerAt still reads through the old directory, starts and shift, because the members change
  // only below; the entries are copied in logical order, so every new start can stay 0.
  for (std::int32_t i = 0; i < count_; ++i) directory[i >> r][i & (pageSize - 1)] = PointerAt(i);

  // Nothing allocates from here on, so no failure can leave the members half changed.
  ReleasePages();
  delete[] directory_;
  delete[] starts_;
  directory_ = directory;
  starts_ = starts;
  pageCount_ = pageCount;
  capacity_ = static_cast<std::int32_t>(capacity);
  pageShift_ = r;
  pageSize_ = pageSize;
  pageMask_ = pageSize - 1;
}

void TRDBList::Grow() { SetCapacity(std::int64_t{capacity_} + 1); }

void TRDBList::InsertAt(std::int32_t i, void *p) {
  if (count_ == capacity_) Grow();
  // Count being a multiple of the page size means every page is full (or there is none), so an
  // empty last page takes the entry pushed off the end; the directory has room because capacity is
  // the page size squared.
  if ((count_ & pageMask_) == 0) AddPage();
  const std::int32_t page = i >> pageShift_;
  const std::int32_t slot = i & pageMask_;
  // Each following page takes the last entry of the one before it at its
  // front: one step back of its start, which drops its own last entry (now
  // on the next page) or fills a free slot of the last page.
  for (std::int32_t pg = pageCount_ - 1; pg > page; --pg) {
    void *carried = At(pg - 1, pageSize_ - 1);
    starts_[pg] = (starts_[pg] - 1) & pageMask_;
    At(pg, 0) = carried;
  }
  // Within the page the shorter side moves: the entries after the slot one
  // up, or those before it one down with the start one back.
  const std::int32_t filled = page < pageCount_ - 1 ? pageSize_ - 1 : count_ - page * pageSize_;
  // Example with pages of 8 and 7 entries: slot 5 moves the 2 entries after it up; slot 2 steps
  // the start back into the free slot and moves the 2 entries before it down.
  if (slot >= filled - slot) {
    for (std::int32_t k = filled; k > slot; --k) At(page, k) = At(page, k - 1);
  } else {
    starts_[page] = (starts_[page] - 1) & pageMask_;
    for (std::int32_t k = 0; k < slot; ++k) At(page, k) = At(page, k + 1);
  }
  At(page, slot) = p;
  ++count_;
}

void TRDBList::DeleteAt(std::int32_t i) {
  const std::int32_t page = i >> pageShift_;
  const std::int32_t slot = i & pageMask_;
  const std::int32_t filled = Filled(page);
  // The same shorter-side choice as InsertAt, so the freed slot always ends up at the page's
  // logical end, where the next page's first entry lands.
  if (slot >= filled - 1 - slot) {
    for (std::int32_t k = slot; k < filled - 1; ++k) At(page, k) = At(page, k + 1);
  } else {
    for (std::int32_t k = slot; k > 0; --k) At(page, k) = At(page, k - 1);
    starts_[page] = (starts_[page] + 1) & pageMask_;
  }
  // Each following page gives its first entry to the end of the one before.
  for (std::int32_t pg = page + 1; pg < pageCount_; ++pg) {
    At(pg - 1, pageSize_ - 1) = At(pg, 0);
    starts_[pg] = (starts_[pg] + 1) & pageMask_;
  }
  --count_;
  // The last page is freed once it is empty: with pages of 4, going from 5 entries to 4 releases
  // page 1. Capacity is never reduced here.
  if (count_ == 0 || ((count_ - 1) >> pageShift_) < pageCount_ - 1) ReleaseLastPage();
}

void TRDBList::ExchangeAt(std::int32_t i, std::int32_t j) {
  void *p = PointerAt(i);
  SetPointerAt(i, PointerAt(j));
  SetPointerAt(j, p);
}

void TRDBList::ClearList() {
  ReleasePages();
  count_ = 0;
  SetCapacity(0);
}

void TRDBList::AddPage() {
  directory_[pageCount_] = AllocatePointers(pageSize_);
  starts_[pageCount_] = 0;
  ++pageCount_;
}

void TRDBList::ReleaseLastPage() {
  --pageCount_;
  delete[] directory_[pageCount_];
  directory_[pageCount_] = nullptr;
}

void TRDBList::ReleasePages() {
  while (pageCount_ > 0) ReleaseLastPage();
}

TRDBStringList::~TRDBStringList() {
  for (std::int32_t i = entries_.Count() - 1; i >= 0; --i) pool_.Delete(EntryAt(i));
}

std::int32_t TRDBStringList::AddKey(std::string_view key, void *object) {
  const std::string_view stored = StoredKey(key);
  std::int32_t index = entries_.Count();
  // index starts at Count, so an unsorted list appends; a sorted list has it overwritten with the
  // key's place, and a match throws before anything is allocated.
  if (sorted_ && SearchKey(stored, index)) throw ERDBListError(kMsgDuplicateKey);
  InsertKey(index, stored, object);
  return index;
}

void TRDBStringList::InsertKey(std::int32_t index, std::string_view key, void *object) {
  KeyEntry *entry = pool_.New(std::string(StoredKey(key)), object);
  // When the paged array cannot take the entry (growth fails or the capacity limit is reached),
  // the entry goes back to the pool and the list stays as it was.
  try {
    entries_.InsertAt(index, entry);
  } catch (...) {
    pool_.Delete(entry);
    throw;
  }
}

bool TRDBStringList::SearchKey(std::string_view key, std::int32_t &index) const {
  const std::string_view wanted = StoredKey(key);
  std::int32_t lo = 0;
  std::int32_t hi = entries_.Count() - 1;
  bool found = false;
  while (hi >= lo) {
    const std::int32_t mid = static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) + hi) >> 1);
    const int c = Compare(EntryAt(mid)->Key, wanted);
    // On a match the search goes on below it, so it ends on the first match.
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      found = found || c == 0;
    }
  }
  // lo ends on the first key not below wanted. Example: for keys a, b, b, c and wanted b, mid 1
  // matches (hi becomes 0), mid 0 is below (lo becomes 1), giving index 1 and true. An empty list
  // gives 0 and false.
  index = lo;
  return found;
}

const std::string &TRDBStringList::KeyAt(std::int32_t i) const {
  if (i < 0 || i >= entries_.Count()) throw ERDBListError(kMsgListIndexOutOfBounds);
  return EntryAt(i)->Key;
}

void *TRDBStringList::ObjectAt(std::int32_t i) const {
  if (i < 0 || i >= entries_.Count()) throw ERDBListError(kMsgListIndexOutOfBounds);
  return EntryAt(i)->Object;
}

void TRDBStringList::DeleteKey(std::int32_t i) {
  if (i < 0 || i >= entries_.Count()) throw ERDBListError(kMsgListIndexOutOfBounds);
  pool_.Delete(EntryAt(i));
  entries_.DeleteAt(i);
}

void TRDBStringList::ClearKeys() {
  for (std::int32_t i = entries_.Count() - 1; i >= 0; --i) pool_.Delete(EntryAt(i));
  entries_.ClearList();
  pool_.Reset();
}

void TRDBStringList::SetCaseSensitive(bool caseSensitive) {
  // Only a change from the case rule to case-ignoring can make two kept keys equal; any other
  // change just sets the flag.
  const bool dropCaseVariants = caseSensitive_ && !caseSensitive;
  caseSensitive_ = caseSensitive;
  if (!dropCaseVariants) return;
  // Each key is compared with its predecessor under the new rule, and the later one goes, so of
  // Ab, aB, ab only Ab stays. Only neighbours are compared; in case-rule order all variants stand
  // together.
  for (std::int32_t i = entries_.Count() - 1; i >= 1; --i) {
    if (Compare(EntryAt(i)->Key, EntryAt(i - 1)->Key) == 0) {
      DropObject(EntryAt(i)->Object);
      DeleteKey(i);
    }
  }
}

void TRDBStringList::ReverseToSorted() {
  if (sorted_) return;
  const std::int32_t n = entries_.Count();
  // Mirrored positions swap: with n = 5 the pairs (0,4) and (1,3) swap and 2 stays. No keys are
  // compared.
  for (std::int32_t k = 0; k < n / 2; ++k) entries_.ExchangeAt(k, n - 1 - k);
  sorted_ = true;
}

bool TRDBStringList::InOrder() const {
  for (std::int32_t i = 1; i < entries_.Count(); ++i)
    if (Compare(EntryAt(i - 1)->Key, EntryAt(i)->Key) > 0) return false;
  return true;
}

void TRDBStringList::SortKeys() {
  // Sorting a copy means a failed allocation leaves the list as it was; the pointers are then
  // written back in place, and sorted_ is not changed.
  std::vector<KeyEntry *> sorted;
  sorted.reserve(static_cast<std::size_t>(entries_.Count()));
  for (std::int32_t i = 0; i < entries_.Count(); ++i) sorted.push_back(EntryAt(i));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [this](const KeyEntry *a, const KeyEntry *b) { return Compare(a->Key, b->Key) < 0; });
  for (std::int32_t i = 0; i < entries_.Count(); ++i) entries_.SetPointerAt(i, sorted[static_cast<std::size_t>(i)]);
}

int TRDBStringList::Compare(std::string_view a, std::string_view b) const { return CompareKeys(a, b, caseSensitive_); }

}  // namespace rdb
