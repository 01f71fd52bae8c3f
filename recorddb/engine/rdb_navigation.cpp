// Moving through the items in key order, the filter, and listing the keys.

#include <algorithm>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

// Only ASCII letters are changed; all other bytes pass through.
std::string UpperCased(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

}  // namespace

bool TRDB::Passes(std::int32_t index) const {
  // The match goes through matchMethod_, which SetUseGrepMatch chooses. An empty filter passes
  // every key.
  return filter_.empty() || (this->*matchMethod_)(TKey(itemList_->KeyAt(index)), filter_);
}

std::int32_t TRDB::PassingFrom(std::int32_t index, std::int32_t step) const {
  while (index >= 0 && index < count_ && !Passes(index)) index += step;
  return index;
}

void TRDB::First() {
  CheckIdle();
  atFirst_ = true;
  atLast_ = false;
  // If no key passes, this yields count_ and GoToIndex reports out of bounds, or no data when the
  // database is empty.
  GoToIndex(PassingFrom(0, 1));
  UpdateNavState();
}

void TRDB::Last() {
  CheckIdle();
  atFirst_ = false;
  atLast_ = true;
  GoToIndex(PassingFrom(count_ - 1, -1));
  UpdateNavState();
}

void TRDB::Next() {
  CheckIdle();
  atFirst_ = false;
  atLast_ = false;
  const std::int32_t next = PassingFrom(itemIndex_ + 1, 1);
  // When nothing further passes, the current item stays and only atLast_ is set.
  if (next < count_)
    GoToIndex(next);
  else
    atLast_ = true;
  UpdateNavState();
}

void TRDB::Prior() {
  CheckIdle();
  atFirst_ = false;
  atLast_ = false;
  const std::int32_t prior = PassingFrom(itemIndex_ - 1, -1);
  if (prior >= 0)
    GoToIndex(prior);
  else
    atFirst_ = true;
  UpdateNavState();
}

void TRDB::UpdateNavState() {
  if (filter_.empty()) {
    atFirst_ = count_ > 0 && itemIndex_ == 0;
    atLast_ = count_ > 0 && itemIndex_ == count_ - 1;
  } else if (aggressiveUpdate_) {
    if (PassingFrom(itemIndex_ - 1, -1) < 0) atFirst_ = true;
    if (PassingFrom(itemIndex_ + 1, 1) >= count_) atLast_ = true;
  }
}

void TRDB::SetFilter(const TKey &filter) {
  CheckIdle();
  // Filters are cut to 255 characters.
  filter_ = filter.substr(0, 255);
}

void TRDB::SetUseGrepMatch(bool use) {
  CheckIdle();
  matchMethod_ = use ? &TRDB::GrepMatch : &TRDB::WildcardMatch;
  useGrepMatch_ = use;
}

bool TRDB::WildcardMatch(const TKey &key, const TKey &filter) const {
  const std::string text = IsCaseSensitive() ? key : UpperCased(key);
  std::string pattern = IsCaseSensitive() ? filter : UpperCased(filter);
  // A start marker anywhere in the filter frees the start, but only a leading one is removed from
  // the pattern. The end marker works the same way at the other end.
  const bool freeStart = filter.find(FilterStartMarker) != std::string::npos;
  if (!pattern.empty() && pattern.front() == FilterStartMarker) pattern.erase(0, 1);
  const bool freeEnd = pattern.find(FilterEndMarker) != std::string::npos;
  // A pattern left empty and without a trailing end marker matches any key.
  if (!pattern.empty() && pattern.find(FilterEndMarker) == pattern.size() - 1)
    pattern.pop_back();
  else if (pattern.empty())
    return true;

  // 1-based positions of the first and the last occurrence, overlapping ones
  // counted; 0 for none.
  std::size_t first = 1;
  std::size_t last = 1;
  if (!pattern.empty()) {
    const std::size_t at = text.find(pattern);
    first = at == std::string::npos ? 0 : at + 1;
    last = first;
    for (std::size_t next = at; next != std::string::npos; next = text.find(pattern, next + 1)) last = next + 1;
  }
  if (first == 0) return false;
  if (!freeStart && first != 1) return false;
  // Example: pattern AB in XABAB gives first 2 and last 4. This needs a free start; the end holds
  // because 4 + 2 equals 5 + 1.
  if (!freeEnd && last + pattern.size() != text.size() + 1) return false;
  return true;
}

bool TRDB::GrepMatch(const TKey &key, const TKey &filter) const {
  return GrepMatchText(key, filter, IsCaseSensitive(), GrepWholeWords);
}

void TRDB::ListKeys(std::vector<std::string> &list) {
  LongOperation busy(*this);
  list.clear();
  ProgressStart(count_, poListing);
  // The loop counts from 1 so that the progress steps run 1 to count_.
  for (std::int32_t i = 1; i <= count_; ++i) {
    ProgressStep(i);
    if (Passes(i - 1)) list.emplace_back(itemList_->KeyAt(i - 1));
  }
  ProgressEnd();
}

}  // namespace rdb
