#pragma once

// The in-memory index of an open database: every entry's key and where its
// bytes lie, kept sorted for binary search.
//
// A database holds up to millions of entries and its whole index stays in
// memory, so the entries are packed: each one is its key's length, the key's
// bytes and the record's three numbers (the size and flags as variable-length
// integers), about 20 bytes for a 13-byte key. Entries lie in key order in
// leaves of at most kLeafEntries entries and kLeafBytes bytes; a leaf is one
// allocation that grows in small steps, so little of it stands empty. A
// look-up is a binary search over the leaves' first keys, then one within a
// leaf, where every eighth entry's offset is kept.

#include <cstdint>
#include <string_view>
#include <vector>

namespace rdb {

// Where an entry's bytes lie in the data part: the three numbers of an index
// record in the file.
struct TIndex {
  static constexpr std::uint32_t kHidden = 1;
  static constexpr std::uint32_t kCompressed = 2;

  std::int32_t Position = 0;
  std::int32_t Size = 0;
  std::uint32_t Flags = 0;
};

// Raises ERDBListError "The list index is out of bounds" for an index outside
// the list, "Duplicate keys are not allowed" for a second equal key in a
// sorted list, and "Insufficient memory to compress or expand" when memory
// runs out; a change that raises leaves the list as it was.
class TIndexList {
 public:
  static constexpr int kMarkStep = 8;
  static constexpr int kMarks = 16;
  static constexpr int kLeafEntries = kMarkStep * kMarks;
  static constexpr int kLeafBytes = 8192;

  // A leaf of packed entries; only the list itself reads one.
  struct Leaf;

  TIndexList() = default;
  ~TIndexList();
  TIndexList(const TIndexList &) = delete;
  TIndexList &operator=(const TIndexList &) = delete;

  // Keys are kept in their stored form (StoredKey). Sorted: inserts at the
  // key's place, refusing an equal key. Unsorted: appends. Returns the index.
  std::int32_t AddIndex(std::string_view key, const TIndex &record);
  // Inserts at index, the place SearchKey gave for this key (which it did
  // not find); the caller has searched already.
  void InsertIndex(std::int32_t index, std::string_view key, const TIndex &record);
  void DeleteIndex(std::int32_t i);
  // Binary search by the list's case rule: true with the first of the equal
  // keys, or false with the index at which the key would be inserted.
  bool SearchKey(std::string_view key, std::int32_t &index) const;

  // Valid until the list next changes.
  std::string_view KeyAt(std::int32_t i) const;
  TIndex IndexAt(std::int32_t i) const;
  // Going back to a record the entry held before never runs out of memory:
  // a leaf does not give back room while its entries only change.
  void SetIndexAt(std::int32_t i, const TIndex &record);
  std::int32_t KeyCount() const { return count_; }

  // Refuses a count the list could never hold; a hint otherwise.
  void SetKeyCapacity(std::int64_t n);
  void EmptyAndClear() noexcept;

  // The order rules are those of TRDBStringList (key_lists.h): the flags
  // only mark, except that turning case off drops later case variants; a
  // reversal or sort puts a file's entries in order, the sort stable.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  void ReverseToSorted();
  bool InOrder() const;
  void SortKeys();
  int Compare(std::string_view a, std::string_view b) const;

 private:
  // A leaf's first key, when short, kept beside the others: the search over
  // the leaves reads one small array instead of a line of every leaf.
  struct Fence {
    std::uint8_t length;
    char key[15];
  };
  static constexpr std::uint8_t kLongFence = 0xFF;
  static Fence FenceOf(const Leaf *leaf);
  std::string_view FirstKey(std::int32_t leaf) const;

  struct Place {
    std::int32_t leaf;
    std::int32_t local;
  };

  Place Locate(std::int32_t i) const;
  std::int32_t StartOf(std::int32_t leaf) const;
  std::int32_t LowerBoundIn(const Leaf *leaf, std::string_view key) const;
  void InsertEntry(std::int32_t index, const unsigned char *entry, int length);
  void RemoveLeaf(std::int32_t leaf) noexcept;
  void CountChanged(std::int32_t leaf, int delta) noexcept;
  void CountLastLeaf();
  void RebuildCounts();
  template <typename Visit>
  void ForEachEntry(Visit visit) const;

  std::vector<Leaf *> leaves_;
  std::vector<Fence> fences_;
  // A Fenwick tree of the leaves' entry counts: an entry's leaf from its
  // index, and a leaf's first index, in a few steps.
  std::vector<std::int32_t> counts_;
  std::int32_t count_ = 0;
  // The last leaf an index was found in, for walks one entry at a time.
  mutable std::int32_t lastLeaf_ = -1;
  mutable std::int32_t lastStart_ = 0;
  bool caseSensitive_ = false;
  bool sorted_ = false;
};

}  // namespace rdb
