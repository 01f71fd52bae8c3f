#pragma once

// Password protection of a database file.
//
// The scramble key is the SHA-1 of the password's bytes; the check value stored
// in the file's password block is the SHA-1 of the key's 20 raw bytes, so the
// file never holds anything from which the key follows directly.
//
// A protected file's data part and index part are each scrambled in blocks:
// consecutive blocks of ScrambleBlockSize(part length) bytes from the part's
// first byte, the last one holding the remainder, each block scrambled by its
// own ScrambleBlock call (the keystream starts again at every block). The block
// size is therefore part of the file format and must not follow the size of
// whatever copy buffer happens to be available.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "recorddb/engine/sha1.h"

namespace rdb {

inline constexpr std::size_t kMinBlockBuffer = 1024;
inline constexpr std::size_t kMaxBlockBuffer = 524288;

TSHA1Digest ScrambleKey(std::string_view password);
TSHA1Digest PasswordCheckValue(const TSHA1Digest &scrambleKey);

// XORs the n bytes with a keystream seeded from the key; applying it twice with
// the same key and n restores the bytes.
void ScrambleBlock(std::uint8_t *buffer, std::size_t n, const TSHA1Digest &key);
// ScrambleBlock on a private copy of the key, one call per block of a part.
void ScrambleOnPack(std::uint8_t *buffer, std::size_t n, const TSHA1Digest &key);
void ScrambleOnUnpack(std::uint8_t *buffer, std::size_t n, const TSHA1Digest &key);

// The block size of a protected part of the given length: the length clamped
// to kMinBlockBuffer .. kMaxBlockBuffer.
std::size_t ScrambleBlockSize(std::int64_t partLength);

using TBlockBuffer = std::unique_ptr<std::uint8_t[]>;

// Allocates a zeroed copy buffer of ScrambleBlockSize(wanted) bytes, halving the
// size while memory is exhausted, and returns the size obtained. When not even
// one byte can be had, or the allocation fails otherwise, the error passes on.
std::size_t AllocBlockBuffer(TBlockBuffer &buffer, std::int64_t wanted);

}  // namespace rdb
