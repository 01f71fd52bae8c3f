#include "bench/recorddb/workload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace bench {

std::string KeyOf(std::int64_t i) {
  char key[24];
  std::snprintf(key, sizeof key, "k%012lld", static_cast<long long>(i));
  return key;
}

namespace {

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A cheap stream of random numbers (splitmix64), so that making the workload
// costs little beside what is measured.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t operator()() { return Mix(state += 0x9E3779B97F4A7C15ull); }
};

constexpr double kExponent = 0.99;

// The pieces of rejection-inversion sampling for the Zipf distribution
// (Hoermann and Derflinger, 1996): h(x) = x^-e, its integral and the
// integral's inverse, written to stay exact near e = 1.
double Helper1(double x) { return std::abs(x) > 1e-8 ? std::log1p(x) / x : 1 - x * (0.5 - x * (1.0 / 3 - 0.25 * x)); }
double Helper2(double x) { return std::abs(x) > 1e-8 ? std::expm1(x) / x : 1 + x * 0.5 * (1 + x / 3 * (1 + 0.25 * x)); }
double H(double x) { return std::exp(-kExponent * std::log(x)); }
double HIntegral(double x) {
  const double logX = std::log(x);
  return Helper2((1 - kExponent) * logX) * logX;
}
double HIntegralInverse(double x) {
  const double t = std::max(-1.0, x * (1 - kExponent));
  return std::exp(Helper1(t) * x);
}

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

Permutation::Permutation(std::int64_t n, unsigned seed) : n_(n), halfBits_(1) {
  while ((std::int64_t(1) << (2 * halfBits_)) < n) ++halfBits_;
  SplitMix random{seed * 0x632BE59BD9B4E019ull + 1};
  for (std::uint64_t &key : keys_) key = random();
}

// A Feistel network of four rounds on the two halves: a bijection of the
// numbers of 2 * halfBits_ bits.
std::uint64_t Permutation::Shuffle(std::uint64_t x) const {
  const std::uint64_t mask = (std::uint64_t(1) << halfBits_) - 1;
  std::uint64_t left = x >> halfBits_, right = x & mask;
  for (const std::uint64_t key : keys_) {
    const std::uint64_t next = left ^ (Mix(right ^ key) & mask);
    left = right;
    right = next;
  }
  return (left << halfBits_) | right;
}

std::int64_t Permutation::At(std::int64_t i) const {
  std::uint64_t x = Shuffle(static_cast<std::uint64_t>(i));
  while (x >= static_cast<std::uint64_t>(n_)) x = Shuffle(x);
  return static_cast<std::int64_t>(x);
}

ReadOrder::ReadOrder(std::int64_t n, bool skewed, unsigned seed)
    : n_(n), skewed_(skewed), state_(Mix(seed)), spread_(n, seed + 1) {
  hIntegralX1_ = HIntegral(1.5) - 1;
  hIntegralN_ = HIntegral(double(n) + 0.5);
  s_ = 2 - HIntegralInverse(HIntegral(2.5) - H(2));
}

double ReadOrder::Uniform() { return double(Mix(state_ += 0x9E3779B97F4A7C15ull) >> 11) * 0x1.0p-53; }

// A rank from 1 to n, rank k drawn with weight k^-0.99.
std::int64_t ReadOrder::Zipf() {
  for (;;) {
    const double u = hIntegralN_ + Uniform() * (hIntegralX1_ - hIntegralN_);
    const double x = HIntegralInverse(u);
    const std::int64_t k = std::clamp<std::int64_t>(std::int64_t(x + 0.5), 1, n_);
    if (double(k) - x <= s_ || u >= HIntegral(double(k) + 0.5) - H(double(k))) return k;
  }
}

std::int64_t ReadOrder::Next() {
  if (!skewed_) return std::int64_t(Uniform() * double(n_));
  return spread_.At(Zipf() - 1);
}

}  // namespace bench
