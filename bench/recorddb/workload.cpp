#include "bench/recorddb/workload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

namespace bench {

std::string KeyOf(std::int64_t i) {
  char key[24];
  std::snprintf(key, sizeof key, "k%012lld", static_cast<long long>(i));
  return key;
}

namespace {

// A cheap stream of random numbers for one value (splitmix64), so that
// making the workload costs little beside what is measured.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t operator()() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

}  // namespace

std::vector<std::uint8_t> ValueOf(std::int64_t i) {
  static const char *const words[] = {"record ", "keyed ", "value ", "of ", "the ", "settings ", "page ", "site "};
  SplitMix random{static_cast<std::uint64_t>(i)};
  std::vector<std::uint8_t> value;
  value.reserve(100 + 16);
  while (value.size() < 50) {
    const char *word = words[random() % 8];
    value.insert(value.end(), word, word + std::strlen(word));
  }
  value.resize(50);
  for (int k = 0; k < 50; k += 8) {
    const std::uint64_t r = random();
    for (int b = 0; b < 8 && value.size() < 100; ++b) value.push_back(static_cast<std::uint8_t>(r >> (8 * b)));
  }
  return value;
}

std::vector<std::int64_t> Shuffled(std::int64_t n, unsigned seed) {
  std::vector<std::int64_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937_64(seed));
  return order;
}

std::vector<std::int64_t> ReadOrder(std::int64_t n, std::int64_t count, bool skewed, unsigned seed) {
  std::mt19937_64 random(seed);
  std::vector<std::int64_t> reads(static_cast<std::size_t>(count));
  if (!skewed) {
    std::uniform_int_distribution<std::int64_t> pick(0, n - 1);
    for (auto &r : reads) r = pick(random);
    return reads;
  }
  std::vector<double> cumulative(static_cast<std::size_t>(n));
  double sum = 0;
  for (std::int64_t rank = 0; rank < n; ++rank)
    cumulative[static_cast<std::size_t>(rank)] = sum += std::pow(rank + 1.0, -0.99);
  const std::vector<std::int64_t> spread = Shuffled(n, seed + 1);
  std::uniform_real_distribution<double> u(0, sum);
  for (auto &r : reads) {
    const auto rank = std::upper_bound(cumulative.begin(), cumulative.end(), u(random)) - cumulative.begin();
    r = spread[static_cast<std::size_t>(std::min<std::int64_t>(rank, n - 1))];
  }
  return reads;
}

}  // namespace bench
