/*
 * Computes SHA-1 incrementally: SHA1Init sets the state, SHA1Update gathers bytes in the context's
 * 64-byte block and compresses each full block, and SHA1Final pads, appends the bit length, writes
 * the digest big-endian and wipes the context. The number of bytes waiting in Block is never
 * stored; it is derived from BitCount, so BitCount must count exactly the bytes passed so far.
 * SHA1OfString runs the three steps over one buffer.
 */
#include "recorddb/engine/sha1.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rdb {
namespace {

// bits must lie in 1..31, since a shift by 32 is undefined for a 32-bit value; the callers use
// only 1, 5 and 30.
std::uint32_t RotateLeft(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// SHA-1 reads and writes its words big-endian; the words of a block are loaded
// as the machine stores them and reversed where the machine is little-endian.
std::uint32_t SwapByteOrder(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

std::uint32_t BigEndianWord(const std::uint8_t *bytes) {
  std::uint32_t word;
  // memcpy reads the four bytes without needing the block to be aligned for a 32-bit load.
  std::memcpy(&word, bytes, 4);
  if constexpr (std::endian::native == std::endian::little) word = SwapByteOrder(word);
  return word;
}

void SHA1Transform(std::uint32_t state[5], const std::uint8_t block[64]) {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = BigEndianWord(block + 4 * t);
  for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const std::uint32_t temp = RotateLeft(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

// Overwrites memory in a way the optimiser may not drop as a dead store.
void Wipe(void *memory, std::size_t n) {
  volatile std::uint8_t *p = static_cast<volatile std::uint8_t *>(memory);
  while (n--) *p++ = 0;
}

}  // namespace

void SHA1Init(TSHA1Context &context) {
  context.State[0] = 0x67452301u;
  context.State[1] = 0xEFCDAB89u;
  context.State[2] = 0x98BADCFEu;
  context.State[3] = 0x10325476u;
  context.State[4] = 0xC3D2E1F0u;
  context.BitCount = 0;
  std::memset(context.Block, 0, sizeof context.Block);
}

void SHA1Update(TSHA1Context &context, const void *data, std::size_t length) {
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  // Bytes already waiting in Block: after 70 bytes BitCount is 560, so filled is 6 and the next 58
  // bytes complete the block.
  std::size_t filled = (context.BitCount / 8) % 64;
  context.BitCount += static_cast<std::uint64_t>(length) * 8;
  while (length > 0) {
    const std::size_t take = std::min(length, 64 - filled);
    std::memcpy(context.Block + filled, bytes, take);
    filled += take;
    bytes += take;
    length -= take;
    if (filled == 64) {
      SHA1Transform(context.State, context.Block);
      filled = 0;
    }
  }
}

void SHA1Final(TSHA1Context &context, TSHA1Digest &digest) {
  // BitCount is copied first because the SHA1Update calls below advance it.
  const std::uint64_t bitCount = context.BitCount;
  std::uint8_t padding[64] = {0x80};
  const std::size_t filled = (bitCount / 8) % 64;
  // Pad to 56 bytes into a block, leaving room for the 8-byte length.
  const std::size_t padLength = filled < 56 ? 56 - filled : 120 - filled;
  std::uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<std::uint8_t>(bitCount >> (56 - 8 * i));
  // With 10 bytes waiting the padding is 46 bytes (0x80 then zeros), reaching 56; with 60 waiting
  // it is 60 bytes, reaching 120, so the length ends a second block. The padding never exceeds 64
  // bytes, the size of the array.
  SHA1Update(context, padding, padLength);
  SHA1Update(context, lengthBytes, 8);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(context.State[i] >> (24 - 8 * j));
  Wipe(&context, sizeof context);
}

TSHA1Digest SHA1OfString(std::string_view text) {
  TSHA1Context context;
  TSHA1Digest digest;
  SHA1Init(context);
  SHA1Update(context, text.data(), text.size());
  SHA1Final(context, digest);
  return digest;
}

}  // namespace rdb
