#pragma once

// SHA-1 (FIPS 180-1), digest bytes in the standard order. The engine uses it
// only to derive a protected file's scramble key and password check value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rdb {

using TSHA1Digest = std::array<std::uint8_t, 20>;

struct TSHA1Context {
  std::uint32_t State[5];
  std::uint64_t BitCount;
  std::uint8_t Block[64];  // bytes of the block not yet transformed
};

void SHA1Init(TSHA1Context &context);
void SHA1Update(TSHA1Context &context, const void *data, std::size_t length);
// Writes the digest and wipes the context, so no trace of the hashed bytes stays.
void SHA1Final(TSHA1Context &context, TSHA1Digest &digest);

// The digest of the text's bytes. The engine hashes passwords (at most 255
// bytes) and keys (20 bytes) with it.
TSHA1Digest SHA1OfString(std::string_view text);

}  // namespace rdb
