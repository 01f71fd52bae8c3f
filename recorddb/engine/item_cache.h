#pragma once

// Copies of recently read or written item data, evicted least recently used
// first under a byte budget.

#include <cstdint>
#include <string_view>

#include "key_lists.h"
#include "rdb.h"

namespace rdb {

class TCache {
 public:
  // Copies the whole source; the source and the copy are left at position 0.
  TCache(TStream& source, std::int32_t stamp);

  std::int32_t Stamp;
  TMemoryStream Stream;
};

// Keyed by the exact item keys (case-sensitive, sorted). Never raises: an item
// too large for the budget, or one that cannot be copied, stays uncached.
class TCacheList : public TRDBStringList {
 public:
  static constexpr std::int32_t kDefaultBudget = 65536;

  TCacheList();
  ~TCacheList() override;

  // Keeps a copy of the stream's whole content under key. An item of Budget
  // bytes or more is not cached; older entries are evicted until it fits.
  void AddToCache(TStream& stream, std::string_view key) noexcept;
  // Writes the copy of entry index into dest at dest's position and renews
  // the entry's stamp.
  void FetchFromCache(TStream& dest, std::int32_t index);
  // An absent key is no error.
  void RemoveFromCache(std::string_view key);
  // Drops the entry with the smallest stamp.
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
  TCache* CacheAt(std::int32_t i) const { return static_cast<TCache*>(ObjectAt(i)); }

 private:
  void Drop(std::int32_t index);

  std::int32_t lookups_ = 0;
  std::int32_t bytesUsed_ = 0;
  std::int32_t evictions_ = 0;
  std::int32_t budget_ = kDefaultBudget;
  std::int32_t lastStamp_ = 0;
  std::int32_t hits_ = 0;
};

}  // namespace rdb
