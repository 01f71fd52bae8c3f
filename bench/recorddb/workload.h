#pragma once

// The keys and values both databases get, and the order they are asked for.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// "k%012d" for i.
std::string KeyOf(std::int64_t i);

// 100 bytes for item i: 50 of words, then 50 random bytes.
std::vector<std::uint8_t> ValueOf(std::int64_t i);

// 0 .. n-1 shuffled: the insertion order.
std::vector<std::int64_t> Shuffled(std::int64_t n, unsigned seed);

// count item numbers below n: uniform, or skewed (Zipf, exponent 0.99, with
// the hot items spread over the key range).
std::vector<std::int64_t> ReadOrder(std::int64_t n, std::int64_t count, bool skewed, unsigned seed);

}  // namespace bench
