/*
 * Keeps key-to-record entries in key order, packed into malloc'd leaves of variable-length byte
 * entries. Each entry is a length byte, the key, a 4-byte little-endian position and two varints
 * for size and flags, and marks every kMarkStep entries let a leaf find an offset without walking
 * from its start. fences_ holds each leaf's first key, inline when short, for the leaf-level
 * binary search in SearchKey. counts_ is a Fenwick tree of per-leaf entry counts that Locate and
 * StartOf use to map a list index to a leaf and back. Changes that alter leaf counts or first keys
 * refresh fences_ and counts_ and clear lastLeaf_, the cache Locate uses for neighbouring lookups.
 */
#include "recorddb/engine/index_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "recorddb/engine/key_compare.h"
#include "recorddb/engine/key_lists.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {

// A leaf's header, followed in the same allocation by `capacity` bytes, the
// first `used` of them entries back to back in key order.
struct TIndexList::Leaf {
  // Entries in the leaf; a leaf left with none is removed by DeleteIndex.
  std::uint16_t count;
  // Bytes of entries in use; OffsetOf returns it as the offset one past the last entry.
  std::uint16_t used;
  // Bytes allocated after the header; Reserve and Trim set it together with each realloc.
  std::uint16_t capacity;
  // marks[g]: where entry g * kMarkStep starts.
  std::uint16_t marks[kMarks];

  // Entries start right after the header, so one malloc holds both and a realloc moves both.
  unsigned char *Bytes() { return reinterpret_cast<unsigned char *>(this + 1); }
  const unsigned char *Bytes() const { return reinterpret_cast<const unsigned char *>(this + 1); }
};

namespace {

using Leaf = TIndexList::Leaf;

// A key of 255 bytes, its length, the position and two variable-length
// integers of at most 5 bytes each.
constexpr int kLongestEntry = 1 + 255 + 4 + 5 + 5;
// WithRoom rounds up to a multiple of this strictly above needed, always adding 1 to 64 bytes:
// needed 100 gives 128, needed 128 gives 192. The mask works only for a power of two.
constexpr int kGrowth = 64;

// Raised when malloc, realloc or the scratch allocation fails.
[[noreturn]] void OutOfMemory() { throw ERDBListError(kMsgNoMemory); }

// Writes v seven bits at a time, lowest first, with the high bit set on every byte but the last:
// 300 becomes 0xAC 0x02. A 32-bit value takes at most 5 bytes.
unsigned char *PutVarint(unsigned char *out, std::uint32_t v) {
  while (v >= 0x80) {
    *out++ = static_cast<unsigned char>(v | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<unsigned char>(v);
  return out;
}

// Reverses PutVarint and returns the byte after the last one read; it stops only at a byte without
// the high bit.
const unsigned char *GetVarint(const unsigned char *in, std::uint32_t &v) {
  v = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = *in++;
    v |= std::uint32_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return in;
  }
}

// Writes the entry and returns its length, at most kLongestEntry; the key length must fit the one
// leading byte.
int Encode(unsigned char *out, std::string_view key, const TIndex &record) {
  unsigned char *p = out;
  *p++ = static_cast<unsigned char>(key.size());
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  const auto position = static_cast<std::uint32_t>(record.Position);
  for (int b = 0; b < 4; ++b) *p++ = static_cast<unsigned char>(position >> (8 * b));
  p = PutVarint(p, static_cast<std::uint32_t>(record.Size));
  p = PutVarint(p, record.Flags);
  return static_cast<int>(p - out);
}

// Skips the length byte, the key and the 4 position bytes, then both varints, without decoding
// them.
int EntryLength(const unsigned char *entry) {
  const unsigned char *p = entry + 1 + entry[0] + 4;
  while (*p++ & 0x80) {
  }
  while (*p++ & 0x80) {
  }
  return static_cast<int>(p - entry);
}

// The view points into the leaf, so it holds only until the leaf is changed or moved by realloc.
std::string_view KeyOf(const unsigned char *entry) { return {reinterpret_cast<const char *>(entry + 1), entry[0]}; }

// Reads the position back little-endian, then size and flags in the order Encode wrote them.
TIndex RecordOf(const unsigned char *entry) {
  const unsigned char *p = entry + 1 + entry[0];
  std::uint32_t position = 0;
  for (int b = 0; b < 4; ++b) position |= std::uint32_t{p[b]} << (8 * b);
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
  GetVarint(GetVarint(p + 4, size), flags);
  return TIndex{static_cast<std::int32_t>(position), static_cast<std::int32_t>(size), flags};
}

// Only marks[0] is set here; Remark writes the others once entries exist.
Leaf *NewLeaf(int capacity) {
  auto *leaf = static_cast<Leaf *>(std::malloc(sizeof(Leaf) + static_cast<std::size_t>(capacity)));
  if (!leaf) OutOfMemory();
  leaf->count = 0;
  leaf->used = 0;
  leaf->capacity = static_cast<std::uint16_t>(capacity);
  leaf->marks[0] = 0;
  return leaf;
}

// Leaves grow in small steps: a million entries are 20 MB, and room left
// empty in every leaf would add up.
int WithRoom(int needed) { return (needed + kGrowth) & ~(kGrowth - 1); }

// Room for at least `needed` bytes; the leaf may move.
void Reserve(Leaf *&leaf, int needed) {
  // Callers pass the slot in leaves_ by reference, so a moved leaf is stored back there.
  if (needed <= leaf->capacity) return;
  const int capacity = WithRoom(needed);
  auto *grown = static_cast<Leaf *>(std::realloc(leaf, sizeof(Leaf) + static_cast<std::size_t>(capacity)));
  if (!grown) OutOfMemory();
  grown->capacity = static_cast<std::uint16_t>(capacity);
  leaf = grown;
}

// Gives back room beyond what is used; a failure only keeps the room.
void Trim(Leaf *&leaf, int keep) {
  // keep counts entry bytes, not the header; callers pass used or WithRoom(used).
  if (leaf->capacity <= keep) return;
  if (auto *trimmed = static_cast<Leaf *>(std::realloc(leaf, sizeof(Leaf) + static_cast<std::size_t>(keep)))) {
    trimmed->capacity = static_cast<std::uint16_t>(keep);
    leaf = trimmed;
  }
}

// Starts at the mark of the entry's group and walks at most kMarkStep - 1 entries; the division
// and the mask agree only when kMarkStep is a power of two. local == count gives the end, where an
// append goes.
int OffsetOf(const Leaf *leaf, int local) {
  if (local == leaf->count) return leaf->used;
  int offset = leaf->marks[local / TIndexList::kMarkStep];
  for (int k = local & ~(TIndexList::kMarkStep - 1); k < local; ++k) offset += EntryLength(leaf->Bytes() + offset);
  return offset;
}

// The marks after the entries from `from` on changed; entry from - 1 and
// those before it stand where they stood.
void Remark(Leaf *leaf, int from) {
  // Starting from the group of entry from - 1 matters when from is a multiple of kMarkStep, since
  // that group's mark is the one that moved: with a step of 8, from = 8 restarts at group 0 and
  // from = 9 at group 1. The walk then runs to the end of the leaf.
  const int group = from == 0 ? 0 : (from - 1) / TIndexList::kMarkStep;
  int offset = group == 0 ? 0 : leaf->marks[group];
  for (int k = group * TIndexList::kMarkStep; k < leaf->count; ++k) {
    if (k % TIndexList::kMarkStep == 0) leaf->marks[k / TIndexList::kMarkStep] = static_cast<std::uint16_t>(offset);
    offset += EntryLength(leaf->Bytes() + offset);
  }
}

// Replaces `removed` bytes at offset with `length` bytes of entry; the leaf
// has the room.
void Splice(Leaf *leaf, int local, int offset, int removed, const unsigned char *entry, int length, int countChange) {
  // The tail moves first, so a longer entry does not overwrite it and a shorter one closes the
  // gap.
  unsigned char *bytes = leaf->Bytes();
  std::memmove(bytes + offset + length, bytes + offset + removed,
               static_cast<std::size_t>(leaf->used - offset - removed));
  if (length > 0) std::memcpy(bytes + offset, entry, static_cast<std::size_t>(length));
  leaf->used = static_cast<std::uint16_t>(leaf->used + length - removed);
  leaf->count = static_cast<std::uint16_t>(leaf->count + countChange);
  Remark(leaf, local);
}

// Appends whole entries to a leaf that has the room.
void AppendEntries(Leaf *leaf, const unsigned char *entries, int length, int count) {
  // count must match the number of whole entries in the length bytes.
  Splice(leaf, leaf->count, leaf->used, 0, entries, length, count);
}

// Frees every leaf in the referenced vector on leaving scope, including on an exception.
struct FreeLeaves {
  std::vector<Leaf *> &leaves;
  ~FreeLeaves() {
    for (Leaf *leaf : leaves) std::free(leaf);
    leaves.clear();
  }
};

}  // namespace

TIndexList::~TIndexList() { EmptyAndClear(); }

// In a sorted list the place comes from SearchKey and a key already there throws; an unsorted list
// always appends. Returns where the entry went.
std::int32_t TIndexList::AddIndex(std::string_view key, const TIndex &record) {
  const std::string_view stored = StoredKey(key);
  std::int32_t index = count_;
  if (sorted_ && SearchKey(stored, index)) throw ERDBListError(kMsgDuplicateKey);
  InsertIndex(index, stored, record);
  return index;
}

// The entry is built in a stack buffer sized for the longest entry.
void TIndexList::InsertIndex(std::int32_t index, std::string_view key, const TIndex &record) {
  unsigned char entry[kLongestEntry];
  InsertEntry(index, entry, Encode(entry, StoredKey(key), record));
}

void TIndexList::InsertEntry(std::int32_t index, const unsigned char *entry, int length) {
  if (index < 0 || index > count_) throw ERDBListError(kMsgListIndexOutOfBounds);
  // Every allocation comes before the first change.
  leaves_.reserve(leaves_.size() + 1);
  fences_.reserve(leaves_.size() + 1);
  // counts_ has one slot more than leaves_ since slot 0 is unused, so one more leaf needs leaves +
  // 2.
  counts_.reserve(leaves_.size() + 2);
  const auto lastLeaf = static_cast<std::int32_t>(leaves_.size()) - 1;
  // An append goes after the last entry of the last leaf, or to leaf -1 when the list is empty;
  // other indexes go through Locate.
  Place place = index == count_ ? Place{lastLeaf, lastLeaf < 0 ? 0 : leaves_[lastLeaf]->count} : Locate(index);
  // Counts are about to change, so the leaf start Locate caches would go stale.
  lastLeaf_ = -1;

  Leaf *leaf = place.leaf < 0 ? nullptr : leaves_[place.leaf];
  // A leaf is full at kLeafEntries entries or when this entry would take it past kLeafBytes.
  const bool full = !leaf || leaf->count == kLeafEntries || leaf->used + length > kLeafBytes;
  if (full &&
      (!leaf || (place.leaf == lastLeaf && place.local == leaf->count) || (place.leaf == 0 && place.local == 0))) {
    // Entries coming in key order (or in reverse) fill their leaves to the
    // brim instead of leaving halves behind.
    Leaf *fresh = NewLeaf(std::max(length, 64));
    AppendEntries(fresh, entry, length, 1);
    // Since leaves are never empty, local 0 here is the very start of the list, where the new leaf
    // goes before leaf 0; otherwise it goes after the last leaf.
    const bool atEnd = place.local != 0 || !leaf;
    // The old last leaf gets no more appends on this path, so its spare room is given back.
    if (atEnd && leaf) Trim(leaves_[place.leaf], leaf->used);
    const std::int32_t at = atEnd ? place.leaf + 1 : 0;
    leaves_.insert(leaves_.begin() + at, fresh);
    fences_.insert(fences_.begin() + at, FenceOf(fresh));
    ++count_;
    // Appending a leaf adds one Fenwick node; inserting at position 0 shifts every leaf, so counts
    // are rebuilt.
    if (atEnd)
      CountLastLeaf();
    else
      RebuildCounts();
    return;
  }
  if (full) {
    // Splits at the middle entry: with 10 entries, entries 5 to 9 move to the new upper leaf.
    const int half = leaf->count / 2;
    const int cut = OffsetOf(leaf, half);
    const int moved = leaf->used - cut;
    Leaf *upper = NewLeaf(WithRoom(moved));
    AppendEntries(upper, leaf->Bytes() + cut, moved, leaf->count - half);
    leaf->count = static_cast<std::uint16_t>(half);
    leaf->used = static_cast<std::uint16_t>(cut);
    // leaf may be stale after Trim, so target is read from leaves_ again below.
    Trim(leaves_[place.leaf], WithRoom(cut));
    leaves_.insert(leaves_.begin() + place.leaf + 1, upper);
    fences_.insert(fences_.begin() + place.leaf + 1, FenceOf(upper));
    RebuildCounts();
    // A place past the cut moves to the upper leaf: local 7 becomes local 2. Local equal to half
    // stays as an append at the lower leaf's end.
    if (place.local > half) place = Place{place.leaf + 1, place.local - half};
  }
  Leaf *&target = leaves_[place.leaf];
  // Reserve may realloc, so the offset is taken only afterwards.
  Reserve(target, target->used + length);
  Splice(target, place.local, OffsetOf(target, place.local), 0, entry, length, 1);
  // An entry at local 0 is the leaf's new first key, which the fence must match.
  if (place.local == 0) fences_[static_cast<std::size_t>(place.leaf)] = FenceOf(target);
  ++count_;
  CountChanged(place.leaf, 1);
}

void TIndexList::DeleteIndex(std::int32_t i) {
  if (i < 0 || i >= count_) throw ERDBListError(kMsgListIndexOutOfBounds);
  const Place place = Locate(i);
  // Counts change, so Locate's cached start is cleared.
  lastLeaf_ = -1;
  Leaf *&leaf = leaves_[place.leaf];
  const int offset = OffsetOf(leaf, place.local);
  Splice(leaf, place.local, offset, EntryLength(leaf->Bytes() + offset), nullptr, 0, -1);
  --count_;
  // FenceOf and the searches read each leaf's first entry, so an empty leaf is freed along with
  // its fence and count node.
  if (leaf->count == 0) return RemoveLeaf(place.leaf);
  if (place.local == 0) fences_[static_cast<std::size_t>(place.leaf)] = FenceOf(leaf);
  // Leaves over 256 bytes that fell below half use shrink to used plus 1 to 64 bytes.
  if (leaf->capacity > 256 && leaf->used < leaf->capacity / 2) Trim(leaf, WithRoom(leaf->used));
  CountChanged(place.leaf, -1);
}

bool TIndexList::SearchKey(std::string_view key, std::int32_t &index) const {
  const std::string_view wanted = StoredKey(key);
  // The first leaf whose first key is not below the key: the key's place is
  // in the leaf before it, or at its very start.
  std::int32_t lo = 0;
  std::int32_t hi = static_cast<std::int32_t>(leaves_.size());
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    // Binary search over the leaves' first keys, read from fences_ where they fit.
    if (Compare(FirstKey(mid), wanted) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The key is not above the first leaf's first key, so its place is 0; an empty list also ends
  // here with false.
  if (lo == 0) {
    index = 0;
    return !leaves_.empty() && Compare(FirstKey(0), wanted) == 0;
  }
  const Leaf *leaf = leaves_[lo - 1];
  const std::int32_t local = LowerBoundIn(leaf, wanted);
  const std::int32_t start = StartOf(lo - 1);
  // Records the leaf and its start for Locate's neighbour shortcut.
  lastLeaf_ = lo - 1;
  lastStart_ = start;
  index = start + local;
  if (local < leaf->count) return Compare(KeyOf(leaf->Bytes() + OffsetOf(leaf, local)), wanted) == 0;
  // With first keys "b", "f", "m", searching "f" gives lo = 1; every key of leaf 0 is below "f",
  // so index is leaf 1's start and the match is leaf 1's first key.
  return lo < static_cast<std::int32_t>(leaves_.size()) && Compare(FirstKey(lo), wanted) == 0;
}

std::int32_t TIndexList::LowerBoundIn(const Leaf *leaf, std::string_view key) const {
  const unsigned char *bytes = leaf->Bytes();
  int lo = 0;
  // hi counts mark groups, rounding up so a partly filled last group is searched.
  int hi = (leaf->count + kMarkStep - 1) / kMarkStep;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (Compare(KeyOf(bytes + leaf->marks[mid]), key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The key is not above the leaf's first key.
  if (lo == 0) return 0;
  // Group lo - 1 starts below the key; its place is within that group.
  int k = (lo - 1) * kMarkStep;
  // Group lo - 1's first entry is already known to be below the key, so the loop steps past it
  // before comparing.
  int offset = leaf->marks[lo - 1];
  // Reaching the group's end means the place is group lo's first entry, or count after the last
  // group.
  const int end = std::min<int>(leaf->count, lo * kMarkStep);
  do {
    offset += EntryLength(bytes + offset);
    ++k;
  } while (k < end && Compare(KeyOf(bytes + offset), key) < 0);
  return k;
}

std::string_view TIndexList::KeyAt(std::int32_t i) const {
  if (i < 0 || i >= count_) throw ERDBListError(kMsgListIndexOutOfBounds);
  const Place place = Locate(i);
  const Leaf *leaf = leaves_[place.leaf];
  return KeyOf(leaf->Bytes() + OffsetOf(leaf, place.local));
}

TIndex TIndexList::IndexAt(std::int32_t i) const {
  if (i < 0 || i >= count_) throw ERDBListError(kMsgListIndexOutOfBounds);
  const Place place = Locate(i);
  const Leaf *leaf = leaves_[place.leaf];
  return RecordOf(leaf->Bytes() + OffsetOf(leaf, place.local));
}

void TIndexList::SetIndexAt(std::int32_t i, const TIndex &record) {
  if (i < 0 || i >= count_) throw ERDBListError(kMsgListIndexOutOfBounds);
  const Place place = Locate(i);
  Leaf *&leaf = leaves_[place.leaf];
  const int offset = OffsetOf(leaf, place.local);
  const int length = EntryLength(leaf->Bytes() + offset);
  unsigned char entry[kLongestEntry];
  // The key is copied out of the leaf before Reserve, which may move the bytes KeyOf points at.
  const int newLength = Encode(entry, KeyOf(leaf->Bytes() + offset), record);
  Reserve(leaf, leaf->used + newLength - length);
  // The key and count are unchanged, so fences_, counts_ and Locate's cache stay valid; only
  // varint lengths can change the entry's size.
  Splice(leaf, place.local, offset, length, entry, newLength, 0);
}

void TIndexList::SetKeyCapacity(std::int64_t n) {
  // Only checks the range; leaves are allocated as entries arrive, so nothing is reserved.
  if (n < count_ || n > TRDBList::kMaxCapacity) throw ERDBListError(kMsgListIndexOutOfBounds);
}

void TIndexList::EmptyAndClear() noexcept {
  for (Leaf *leaf : leaves_) std::free(leaf);
  leaves_.clear();
  fences_.clear();
  counts_.clear();
  count_ = 0;
  // Also clears Locate's cache, leaving a valid empty list.
  lastLeaf_ = -1;
}

void TIndexList::SetCaseSensitive(bool caseSensitive) {
  // Only going from case-sensitive to insensitive can make stored keys equal, so only then are
  // equal neighbours deleted, keeping the first of each run.
  const bool dropCaseVariants = caseSensitive_ && !caseSensitive;
  caseSensitive_ = caseSensitive;
  if (!dropCaseVariants) return;
  // Walking down from the end means each deletion shifts only entries already checked.
  for (std::int32_t i = count_ - 1; i >= 1; --i)
    if (Compare(KeyAt(i), KeyAt(i - 1)) == 0) DeleteIndex(i);
}

void TIndexList::ReverseToSorted() {
  // Reverses a list held in descending order: entries inside each leaf through the scratch buffer,
  // then the leaf order, then fences and counts for the new first keys.
  if (sorted_) return;
  const std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[kLeafBytes + kLongestEntry]);
  if (!scratch) OutOfMemory();
  for (Leaf *leaf : leaves_) {
    int starts[kLeafEntries];
    // Offsets are recorded first because entries can only be walked forward.
    for (int k = 0, offset = 0; k < leaf->count; offset += EntryLength(leaf->Bytes() + offset)) starts[k++] = offset;
    int filled = 0;
    for (int k = leaf->count - 1; k >= 0; --k) {
      const int end = k + 1 < leaf->count ? starts[k + 1] : leaf->used;
      std::memcpy(scratch.get() + filled, leaf->Bytes() + starts[k], static_cast<std::size_t>(end - starts[k]));
      filled += end - starts[k];
    }
    // used and count are unchanged; only the byte order changes, so marks are redone from 0.
    std::memcpy(leaf->Bytes(), scratch.get(), static_cast<std::size_t>(filled));
    Remark(leaf, 0);
  }
  std::reverse(leaves_.begin(), leaves_.end());
  for (std::size_t i = 0; i < leaves_.size(); ++i) fences_[i] = FenceOf(leaves_[i]);
  RebuildCounts();
  lastLeaf_ = -1;
  sorted_ = true;
}

template <typename Visit>
void TIndexList::ForEachEntry(Visit visit) const {
  for (const Leaf *leaf : leaves_) {
    const unsigned char *entry = leaf->Bytes();
    for (int k = 0; k < leaf->count; ++k, entry += EntryLength(entry)) visit(entry);
  }
}

bool TIndexList::InOrder() const {
  bool inOrder = true;
  const unsigned char *previous = nullptr;
  ForEachEntry([&](const unsigned char *entry) {
    // Equal neighbours count as in order; every entry is visited without stopping early.
    if (previous && Compare(KeyOf(previous), KeyOf(entry)) > 0) inOrder = false;
    previous = entry;
  });
  return inOrder;
}

void TIndexList::SortKeys() {
  // Pointers into the old leaves are sorted, and stay valid because those leaves are untouched
  // until freed.
  std::vector<const unsigned char *> entries;
  entries.reserve(static_cast<std::size_t>(count_));
  ForEachEntry([&](const unsigned char *entry) { entries.push_back(entry); });
  // stable_sort keeps entries with equal keys in their current order.
  std::stable_sort(entries.begin(), entries.end(),
                   [this](const unsigned char *a, const unsigned char *b) { return Compare(KeyOf(a), KeyOf(b)) < 0; });
  std::vector<Leaf *> sorted;
  // Before the swap this frees the new leaves on an exception; after it, sorted holds the old
  // leaves, freed on return.
  FreeLeaves unused{sorted};
  sorted.reserve(leaves_.size());
  Leaf *leaf = nullptr;
  for (const unsigned char *entry : entries) {
    const int length = EntryLength(entry);
    if (!leaf || leaf->count == kLeafEntries || leaf->used + length > kLeafBytes) {
      // The slot comes before the allocation so a failed push_back leaks no leaf; a failed NewLeaf
      // leaves a null slot, which free ignores.
      sorted.push_back(nullptr);
      // Each leaf is sized for the most it can take, so AppendEntries never needs Reserve; Trim
      // gives the rest back below.
      sorted.back() = leaf = NewLeaf(kLeafBytes + kLongestEntry);
    }
    AppendEntries(leaf, entry, length, 1);
  }
  // All allocations happen before the swap, so a failure leaves the list unchanged.
  counts_.reserve(sorted.size() + 1);
  std::vector<Fence> fences;
  fences.reserve(sorted.size());
  for (const Leaf *kept : sorted) fences.push_back(FenceOf(kept));
  leaves_.swap(sorted);
  fences_.swap(fences);
  for (Leaf *&kept : leaves_) Trim(kept, kept->used);
  RebuildCounts();
  // sorted_ is left as it was.
  lastLeaf_ = -1;
}

TIndexList::Fence TIndexList::FenceOf(const Leaf *leaf) {
  Fence fence{};
  const std::string_view key = KeyOf(leaf->Bytes());
  // Longer keys are flagged kLongFence and FirstKey reads them from the leaf; the leaf must hold
  // at least one entry.
  fence.length = key.size() <= sizeof fence.key ? static_cast<std::uint8_t>(key.size()) : kLongFence;
  if (fence.length != kLongFence) std::memcpy(fence.key, key.data(), key.size());
  return fence;
}

std::string_view TIndexList::FirstKey(std::int32_t leaf) const {
  const Fence &fence = fences_[static_cast<std::size_t>(leaf)];
  if (fence.length == kLongFence) return KeyOf(leaves_[static_cast<std::size_t>(leaf)]->Bytes());
  return {fence.key, fence.length};
}

int TIndexList::Compare(std::string_view a, std::string_view b) const { return CompareKeys(a, b, caseSensitive_); }

TIndexList::Place TIndexList::Locate(std::int32_t i) const {
  // Tries the cached leaf and its neighbours before a full descent; i must be below count_, so
  // there is at least one leaf for __builtin_clz.
  if (lastLeaf_ >= 0) {
    // A walk one entry at a time stays in the leaf or steps to a neighbour.
    const std::int32_t leaf = lastLeaf_;
    const std::int32_t start = lastStart_;
    if (i >= start && i < start + leaves_[leaf]->count) return Place{leaf, i - start};
    const std::int32_t next = start + leaves_[leaf]->count;
    if (leaf + 1 < static_cast<std::int32_t>(leaves_.size()) && i >= next && i < next + leaves_[leaf + 1]->count) {
      lastLeaf_ = leaf + 1;
      lastStart_ = next;
      return Place{leaf + 1, i - next};
    }
    if (leaf > 0 && i < start && i >= start - leaves_[leaf - 1]->count) {
      lastLeaf_ = leaf - 1;
      lastStart_ = start - leaves_[leaf - 1]->count;
      return Place{leaf - 1, i - lastStart_};
    }
  }
  const auto n = static_cast<std::int32_t>(leaves_.size());
  std::int32_t leaf = 0;
  std::int32_t rest = i;
  // step starts at the highest power of two not above the leaf count, and counts_[leaf + step]
  // totals leaves leaf to leaf + step - 1, skipped when not above rest. Counts 3, 4, 2 and i = 5:
  // counts_[2] = 7 is too big, counts_[1] = 3 is taken, giving leaf 1, local 2.
  for (std::int32_t step = std::int32_t{1} << (31 - __builtin_clz(static_cast<unsigned>(n))); step > 0; step >>= 1) {
    if (leaf + step <= n && counts_[static_cast<std::size_t>(leaf + step)] <= rest) {
      leaf += step;
      rest -= counts_[static_cast<std::size_t>(leaf)];
    }
  }
  lastLeaf_ = leaf;
  // i - rest is the index of the leaf's first entry.
  lastStart_ = i - rest;
  return Place{leaf, rest};
}

std::int32_t TIndexList::StartOf(std::int32_t leaf) const {
  std::int32_t start = 0;
  // Clears the lowest set bit each step: for leaf 3 with counts 3, 4, 2 it adds counts_[3] = 2 and
  // counts_[2] = 7, giving 9.
  for (std::int32_t j = leaf; j > 0; j -= j & -j) start += counts_[static_cast<std::size_t>(j)];
  return start;
}

void TIndexList::RemoveLeaf(std::int32_t leaf) noexcept {
  std::free(leaves_[static_cast<std::size_t>(leaf)]);
  leaves_.erase(leaves_.begin() + leaf);
  fences_.erase(fences_.begin() + leaf);
  // counts_ shrinks here, so its assign stays within capacity.
  RebuildCounts();
}

void TIndexList::CountChanged(std::int32_t leaf, int delta) noexcept {
  const auto n = static_cast<std::int32_t>(leaves_.size());
  // Node leaf + 1 and each node above it that covers the leaf get delta.
  for (std::int32_t j = leaf + 1; j <= n; j += j & -j) counts_[static_cast<std::size_t>(j)] += delta;
}

void TIndexList::CountLastLeaf() {
  // The new node covers the leaves from n - lowbit(n) + 1 to n, the last of
  // them the new one; reading a file adds thousands of leaves this way.
  const auto n = static_cast<std::int32_t>(leaves_.size());
  // With n = 6, first = 4 and node 6 covers 1-based leaves 5 and 6: the new leaf's count plus
  // StartOf(5) - StartOf(4), the count of the leaf before it.
  const std::int32_t first = n - (n & -n);
  // Slot 0 keeps the nodes 1-based and is never read.
  if (counts_.empty()) counts_.push_back(0);
  counts_.push_back(leaves_.back()->count + StartOf(n - 1) - StartOf(first));
}

void TIndexList::RebuildCounts() {
  // Callers reserve the room first, so this does not allocate.
  const std::size_t n = leaves_.size();
  counts_.assign(n + 1, 0);
  for (std::size_t j = 1; j <= n; ++j) {
    counts_[j] += leaves_[j - 1]->count;
    // j & (~j + 1) is j's lowest set bit, so up is the parent; each node passes its finished total
    // up once. Counts 3, 4, 2, 1 leave node 4 at 10.
    const std::size_t up = j + (j & (~j + 1));
    if (up <= n) counts_[up] += counts_[j];
  }
}

}  // namespace rdb
