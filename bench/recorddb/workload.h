#pragma once

// The keys and values both databases get, and the order they are asked for.
// Orders are made one item number at a time, holding no list: a measured
// process holds nothing of the benchmark's beside its database.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// "k%012d" for i.
std::string KeyOf(std::int64_t i);

// 100 bytes for item i: 50 of words, then 50 random bytes.
std::vector<std::uint8_t> ValueOf(std::int64_t i);

// A pseudo-random order of 0 .. n-1, each number once: a small keyed
// shuffle of the bits of the smallest power of two not below n, walked
// until it lands below n.
class Permutation {
 public:
  Permutation(std::int64_t n, unsigned seed);
  std::int64_t At(std::int64_t i) const;

 private:
  std::uint64_t Shuffle(std::uint64_t x) const;
  std::int64_t n_;
  int halfBits_;
  std::uint64_t keys_[4];
};

// Item numbers below n to read, one at a time: uniform, or skewed (Zipf,
// exponent 0.99, drawn by rejection-inversion, with the hot items spread over
// the key range).
class ReadOrder {
 public:
  ReadOrder(std::int64_t n, bool skewed, unsigned seed);
  std::int64_t Next();

 private:
  double Uniform();  // in [0, 1)
  std::int64_t Zipf();
  std::int64_t n_;
  bool skewed_;
  std::uint64_t state_;
  Permutation spread_;
  double hIntegralX1_ = 0, hIntegralN_ = 0, s_ = 0;
};

}  // namespace bench
