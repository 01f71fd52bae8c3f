#pragma once

// Copies of recently read or written item data, evicted least recently used
// first under a byte budget.

#include <cstdint>
#include <string_view>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/key_lists.h"

namespace rdb {

class TCache {
 public:
  // Copies the whole source; the source and the copy are left at position 0.
  TCache(TStream &source, std::string_view key, std::int32_t stamp);

  std::int32_t Stamp;
  TMemoryStream Stream;

 private:
  friend class TCacheList;
  // The entries in the order of their stamps, so the oldest is found at once.
  std::string key_;
  TCache *older_ = nullptr;
  TCache *newer_ = nullptr;
};

// Keyed by the exact item keys, sorted by their bytes (any fixed order finds
// exact keys; the bytes are the cheapest to compare). Never raises: an item
// too large for the budget, or one that cannot be copied, stays uncached.
class TCacheList : public TRDBStringList {
 public:
  static constexpr std::int32_t kDefaultBudget = 65536;

  TCacheList();
  ~TCacheList() override;

  // Keeps a copy of the stream's whole content under key. An item of Budget
  // bytes or more is not cached; older entries are evicted until it fits.
  void AddToCache(TStream &stream, std::string_view key) noexcept;
  // Writes the copy of entry index into dest at dest's position and renews
  // the entry's stamp.
  void FetchFromCache(TStream &dest, std::int32_t index);
  // An absent key is no error.
  void RemoveFromCache(std::string_view key);
  // Drops the entry with the smallest stamp, the least recently used.
  void EvictOldest();
  void ClearCache();

  // Hits per look-up in percent, rounded half to even; 0 before any look-up.
  int HitPercentage() const;
  void ResetCounters();
  // Empties the cache, then sets the budget.
  void SetBudget(std::int32_t budget);

  std::int32_t Budget() const { return budget_; }
  std::int32_t BytesUsed() const { return bytesUsed_; }
  std::int32_t Lookups() const { return lookups_; }
  std::int32_t Hits() const { return hits_; }
  std::int32_t Evictions() const { return evictions_; }
  std::int32_t LastStamp() const { return lastStamp_; }
  TCache *CacheAt(std::int32_t i) const { return static_cast<TCache *>(ObjectAt(i)); }

  int Compare(std::string_view a, std::string_view b) const override { return a.compare(b); }

 private:
  void Drop(std::int32_t index);
  void Link(TCache *cache);
  void Unlink(TCache *cache);

  TCache *oldest_ = nullptr;
  TCache *newest_ = nullptr;

  std::int32_t lookups_ = 0;
  std::int32_t bytesUsed_ = 0;
  std::int32_t evictions_ = 0;
  std::int32_t budget_ = kDefaultBudget;
  std::int32_t lastStamp_ = 0;
  std::int32_t hits_ = 0;
};

}  // namespace rdb
