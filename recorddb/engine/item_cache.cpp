/*
 * Keeps whole copies of item streams in a case-sensitive sorted key list, each key's object a
 * TCache, with a doubly linked list through older_ and newer_ ordering entries from oldest_ (least
 * recently used) to newest_. AddToCache evicts from oldest_ until the new copy fits under budget_.
 * FetchFromCache moves its entry to newest_. Drop serves removal and eviction: it unlinks,
 * subtracts the bytes, frees the copy and deletes the key, keeping the linked list and the key
 * list in step. Hits, look-ups and evictions feed HitPercentage.
 */
#include "recorddb/engine/item_cache.h"

#include <cmath>
#include <vector>

namespace rdb {
namespace {

std::int32_t SizeOf(TMemoryStream &stream) { return static_cast<std::int32_t>(stream.Size()); }

// The stream's bytes from its start; the stream is left at position 0.
std::vector<std::uint8_t> WholeOf(TStream &source) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
  source.SetPosition(0);
  source.ReadBuffer(bytes.data(), bytes.size());
  source.SetPosition(0);
  return bytes;
}

}  // namespace

TCache::TCache(TStream &source, std::string_view key, std::int32_t stamp)
    : Stamp(stamp), Stream(WholeOf(source)), key_(key) {}

TCacheList::TCacheList() {
  SetCaseSensitive(true);
  SetSorted(true);
}

TCacheList::~TCacheList() { ClearCache(); }

void TCacheList::AddToCache(TStream &stream, std::string_view key) noexcept {
  TCache *cache = nullptr;
  try {
    const std::int64_t size = stream.Size();
    if (size >= budget_) return;
    while (size + bytesUsed_ > budget_ && KeyCount() > 0) EvictOldest();
    ++lastStamp_;
    cache = new TCache(stream, key, lastStamp_);
    AddKey(key, cache);
    Link(cache);
    bytesUsed_ += SizeOf(cache->Stream);
    // An add counts as a look-up without a hit.
    ++lookups_;
  } catch (...) {
    // Link and the byte count come only after AddKey succeeds, so on a throw only the unlisted
    // copy needs freeing; entries already evicted stay gone.
    delete cache;
  }
}

void TCacheList::FetchFromCache(TStream &dest, std::int32_t index) {
  TCache *cache = CacheAt(index);
  const auto &bytes = cache->Stream.Bytes();
  dest.WriteBuffer(bytes.data(), bytes.size());
  cache->Stream.SetPosition(0);
  cache->Stamp = ++lastStamp_;
  Unlink(cache);
  Link(cache);
  ++hits_;
  ++lookups_;
}

void TCacheList::RemoveFromCache(std::string_view key) {
  std::int32_t index = 0;
  if (SearchKey(key, index)) Drop(index);
}

void TCacheList::EvictOldest() {
  if (!oldest_) return;
  std::int32_t index = 0;
  if (SearchKey(oldest_->key_, index)) {
    Drop(index);
    ++evictions_;
  }
}

void TCacheList::ClearCache() {
  // Walking from the last index means DeleteKey never shifts an index still to be visited.
  for (std::int32_t i = KeyCount() - 1; i >= 0; --i) {
    delete CacheAt(i);
    DeleteKey(i);
  }
  oldest_ = newest_ = nullptr;
  bytesUsed_ = 0;
  hits_ = 0;
  lookups_ = 0;
  evictions_ = 0;
  lastStamp_ = 0;
}

int TCacheList::HitPercentage() const {
  if (lookups_ == 0) return 0;
  const double percent = hits_ * 100.0 / lookups_;
  const double whole = std::floor(percent);
  const double fraction = percent - whole;
  // For example, 1 hit in 8 look-ups is 12.5, and 12 is even, so the result is 12; 3 in 8 is 37.5,
  // and 37 is odd, so the result is 38.
  const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0);
  return static_cast<int>(up ? whole + 1 : whole);
}

void TCacheList::ResetCounters() {
  hits_ = 0;
  lookups_ = 0;
  evictions_ = 0;
}

void TCacheList::SetBudget(std::int32_t budget) {
  ClearCache();
  budget_ = budget;
}

void TCacheList::Link(TCache *cache) {
  cache->older_ = newest_;
  cache->newer_ = nullptr;
  (newest_ ? newest_->newer_ : oldest_) = cache;
  newest_ = cache;
}

void TCacheList::Unlink(TCache *cache) {
  (cache->older_ ? cache->older_->newer_ : oldest_) = cache->newer_;
  (cache->newer_ ? cache->newer_->older_ : newest_) = cache->older_;
  cache->older_ = cache->newer_ = nullptr;
}

void TCacheList::Drop(std::int32_t index) {
  TCache *cache = CacheAt(index);
  Unlink(cache);
  bytesUsed_ -= SizeOf(cache->Stream);
  delete cache;
  // DeleteKey comes last because CacheAt reads the entry through this index.
  DeleteKey(index);
}

}  // namespace rdb
