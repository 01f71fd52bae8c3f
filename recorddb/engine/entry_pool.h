#pragma once

// Fixed-size objects carved from blocks the pool owns: making one costs no
// allocation of its own, and objects made one after another lie side by side.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace rdb {

template <typename T>
class TEntryPool {
 public:
  TEntryPool() = default;
  TEntryPool(const TEntryPool &) = delete;
  TEntryPool &operator=(const TEntryPool &) = delete;

  template <typename... Args>
  T *New(Args &&...args) {
    Slot *slot = Take();
    try {
      return new (slot->bytes) T{std::forward<Args>(args)...};
    } catch (...) {
      Give(slot);
      throw;
    }
  }
  void Delete(T *object) noexcept {
    object->~T();
    Give(reinterpret_cast<Slot *>(object));
  }
  // Frees every block; every object must have been deleted.
  void Reset() noexcept {
    blocks_.clear();
    free_ = nullptr;
    used_ = blockSize_ = 0;
  }

 private:
  // Blocks start small, for the many short lists, and grow to this.
  static constexpr std::size_t kFirstBlock = 16;
  static constexpr std::size_t kLargestBlock = 4096;

  union Slot {
    Slot *next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  Slot *Take() {
    if (Slot *slot = free_) {
      free_ = slot->next;
      return slot;
    }
    if (used_ == blockSize_) {
      const std::size_t size = std::min(blockSize_ == 0 ? kFirstBlock : blockSize_ * 2, kLargestBlock);
      blocks_.reserve(blocks_.size() + 1);
      blocks_.emplace_back(new Slot[size]);
      blockSize_ = size;
      used_ = 0;
    }
    return &blocks_.back()[used_++];
  }
  void Give(Slot *slot) noexcept {
    slot->next = free_;
    free_ = slot;
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot *free_ = nullptr;
  std::size_t used_ = 0;
  std::size_t blockSize_ = 0;
};

}  // namespace rdb
