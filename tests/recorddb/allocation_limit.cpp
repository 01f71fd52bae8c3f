#include "allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<std::size_t> largestAllowed{std::numeric_limits<std::size_t>::max()};
}

AllocationLimit::AllocationLimit(std::size_t maxBytes) { largestAllowed = maxBytes; }
AllocationLimit::~AllocationLimit() { largestAllowed = std::numeric_limits<std::size_t>::max(); }

void* operator new(std::size_t size) {
  if (size > largestAllowed) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
