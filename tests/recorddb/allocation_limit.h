#pragma once

#include <cstddef>

// While alive, every allocation larger than maxBytes fails with std::bad_alloc,
// as it would when memory runs out. Small allocations still succeed, so the
// test framework keeps working. Linking this file replaces the global
// operator new of the test program.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t maxBytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit &) = delete;
  AllocationLimit &operator=(const AllocationLimit &) = delete;
};
