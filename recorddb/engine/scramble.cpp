/*
 * Derives a password's scramble key and check value with SHA-1, and scrambles a buffer by XORing
 * it with a keystream from a linear congruential generator seeded by the key, so the same call
 * undoes itself. Block sizes and copy buffers follow a part's length clamped to fixed bounds.
 */
#include "recorddb/engine/scramble.h"

#include <algorithm>
#include <new>

namespace rdb {
namespace {

// The quick linear congruential generator of Numerical Recipes (ranqd1).
constexpr std::uint32_t kMultiplier = 1664525u;
constexpr std::uint32_t kIncrement = 1013904223u;

std::uint32_t LittleEndianWord(const std::uint8_t *bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

}  // namespace

TSHA1Digest ScrambleKey(std::string_view password) { return SHA1OfString(password); }

TSHA1Digest PasswordCheckValue(const TSHA1Digest &scrambleKey) {
  return SHA1OfString(std::string_view(reinterpret_cast<const char *>(scrambleKey.data()), scrambleKey.size()));
}

void ScrambleBlock(std::uint8_t *buffer, std::size_t n, const TSHA1Digest &key) {
  std::uint32_t state = 0;
  // The 20-byte key folds into the 32-bit seed as the XOR of its five little-endian words.
  for (std::size_t i = 0; i < key.size(); i += 4) state ^= LittleEndianWord(key.data() + i);

  std::size_t i = 0;
  // Each whole group of four bytes takes one generator step and uses all four of its bytes, lowest
  // first; for n = 6, bytes 0 to 3 share one step and bytes 4 and 5 take one step each.
  for (; i + 4 <= n; i += 4) {
    state = state * kMultiplier + kIncrement;
    for (int b = 0; b < 4; ++b) buffer[i + b] ^= static_cast<std::uint8_t>(state >> (8 * b));
  }
  for (; i < n; ++i) {
    state = state * kMultiplier + kIncrement;
    buffer[i] ^= static_cast<std::uint8_t>(state);
  }
}

void ScrambleOnPack(std::uint8_t *buffer, std::size_t n, const TSHA1Digest &key) {
  const TSHA1Digest privateKey = key;
  ScrambleBlock(buffer, n, privateKey);
}

void ScrambleOnUnpack(std::uint8_t *buffer, std::size_t n, const TSHA1Digest &key) {
  const TSHA1Digest privateKey = key;
  ScrambleBlock(buffer, n, privateKey);
}

std::size_t ScrambleBlockSize(std::int64_t partLength) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(partLength, kMinBlockBuffer, kMaxBlockBuffer));
}

std::size_t AllocBlockBuffer(TBlockBuffer &buffer, std::int64_t wanted) {
  std::size_t size = ScrambleBlockSize(wanted);
  for (;;) {
    try {
      buffer.reset(new std::uint8_t[size]());
      return size;
    } catch (const std::bad_alloc &) {
      if (size == 1) throw;
      // For a 524288-byte request the tries go 524288, 262144 and so on down to 1.
      size /= 2;
    }
  }
}

}  // namespace rdb
