#include "tests/recorddb/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<std::size_t> largestAllowed{std::numeric_limits<std::size_t>::max()};

void *Allocate(std::size_t size) {
  if (size > largestAllowed) throw std::bad_alloc();
  if (void *memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
}  // namespace

AllocationLimit::AllocationLimit(std::size_t maxBytes) { largestAllowed = maxBytes; }
AllocationLimit::~AllocationLimit() { largestAllowed = std::numeric_limits<std::size_t>::max(); }

// The whole family is replaced, array and nothrow forms included: a run-time
// that supplies its own array new (a sanitizer does) would otherwise slip past
// the limit, and memory from one family must never reach the other's delete.
void *operator new(std::size_t size) { return Allocate(size); }
void *operator new[](std::size_t size) { return Allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }

void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete[](void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
