#pragma once

// Key lists kept sorted for binary search, each key with an object attached.

#include <cstdint>
#include <string>
#include <string_view>

#include "recorddb/engine/entry_pool.h"

namespace rdb {

// A key as the lists keep it: up to its first zero byte, at most 255 bytes.
std::string_view StoredKey(std::string_view key);

// A paged array of pointers. Capacity is always a power of 4, 4^r, held as up
// to 2^r pages of 2^r entries. Each page is a ring with its own start, so
// inserting or deleting in the middle moves entries within one page and one
// entry per following page, about 2 * 2^r moves in all. The list owns its
// pages and its directory, never what the pointers point to.
class TRDBList {
 public:
  // Growing past this is refused: a list holds at most 4^13 entries.
  static constexpr std::int64_t kMaxCapacity = 268402689;

  TRDBList();
  ~TRDBList();
  TRDBList(const TRDBList &) = delete;
  TRDBList &operator=(const TRDBList &) = delete;

  // Capacity becomes the smallest power of 4 (at least 4) above n. Raises
  // ERDBListError when that is below Count or above kMaxCapacity; re-packs the
  // entries into pages of the new size and keeps their order. Memory running
  // out leaves the list as it was.
  void SetCapacity(std::int64_t n);
  // The next power of 4.
  void Grow();
  // 0 <= i <= Count.
  void InsertAt(std::int32_t i, void *p);
  void DeleteAt(std::int32_t i);
  // No bounds checks: callers check.
  void *PointerAt(std::int32_t i) const { return Slot(i); }
  void SetPointerAt(std::int32_t i, void *p) { Slot(i) = p; }
  void ExchangeAt(std::int32_t i, std::int32_t j);
  void ClearList();

  std::int32_t Count() const { return count_; }
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t PageSize() const { return pageSize_; }
  std::int32_t PageCount() const { return pageCount_; }

 private:
  // Entry k of page pg, counted from the page's start.
  void *&At(std::int32_t pg, std::int32_t k) const { return directory_[pg][(starts_[pg] + k) & pageMask_]; }
  void *&Slot(std::int32_t i) const { return At(i >> pageShift_, i & pageMask_); }
  // Entries on page pg.
  std::int32_t Filled(std::int32_t pg) const { return pg < pageCount_ - 1 ? pageSize_ : count_ - pg * pageSize_; }
  void AddPage();
  void ReleaseLastPage();
  void ReleasePages();

  std::int32_t capacity_ = 0;
  std::int32_t count_ = 0;
  void ***directory_ = nullptr;
  // Where each page's ring starts.
  std::int32_t *starts_ = nullptr;
  int pageShift_ = 1;
  std::int32_t pageMask_ = 1;
  std::int32_t pageSize_ = 2;
  std::int32_t pageCount_ = 0;
};

// String keys, each with an attached object, kept in key order when Sorted.
// Keys are kept in their stored form (StoredKey). The list owns its keys, never
// the objects: a subclass that owns them frees them.
class TRDBStringList {
 public:
  TRDBStringList() = default;
  virtual ~TRDBStringList();
  TRDBStringList(const TRDBStringList &) = delete;
  TRDBStringList &operator=(const TRDBStringList &) = delete;

  // Sorted: inserts at the key's place and raises ERDBListError "Duplicate
  // keys are not allowed" for a key already present (list unchanged).
  // Unsorted: appends without a check. Returns the new entry's index.
  std::int32_t AddKey(std::string_view key, void *object);
  // Inserts at index, the place SearchKey gave for this key (which it did
  // not find); the caller has searched already.
  void InsertKey(std::int32_t index, std::string_view key, void *object);
  // Binary search by the list's case rule: true with the first of the equal
  // keys, or false with the index at which the key would be inserted.
  bool SearchKey(std::string_view key, std::int32_t &index) const;

  const std::string &KeyAt(std::int32_t i) const;
  void *ObjectAt(std::int32_t i) const;
  std::int32_t KeyCount() const { return entries_.Count(); }

  // Removes the entry; its object is left alone.
  void DeleteKey(std::int32_t i);
  void ClearKeys();
  void SetKeyCapacity(std::int64_t n) { entries_.SetCapacity(n); }

  bool Sorted() const { return sorted_; }
  // Only sets the flag; nothing is re-ordered.
  void SetSorted(bool sorted) { sorted_ = sorted; }
  bool CaseSensitive() const { return caseSensitive_; }
  // Switching a list with entries to case-ignoring drops, of each run of keys
  // that differ only in case, all but the first. Nothing is re-ordered.
  void SetCaseSensitive(bool caseSensitive);
  // An unsorted list is reversed and marked sorted; a sorted one is left alone.
  void ReverseToSorted();
  // Whether no key stands after a greater one.
  bool InOrder() const;
  // Puts the entries in key order; equal keys keep their order.
  void SortKeys();

  // Compares two keys by this list's case rule.
  virtual int Compare(std::string_view a, std::string_view b) const;

 protected:
  // Called for the object of an entry that SetCaseSensitive drops.
  virtual void DropObject(void *object) { (void)object; }

 private:
  struct KeyEntry {
    std::string Key;
    void *Object;
  };
  KeyEntry *EntryAt(std::int32_t i) const { return static_cast<KeyEntry *>(entries_.PointerAt(i)); }

  TRDBList entries_;
  TEntryPool<KeyEntry> pool_;
  bool caseSensitive_ = false;
  bool sorted_ = false;
};

}  // namespace rdb
