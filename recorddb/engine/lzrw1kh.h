#pragma once

// LZRW1-KH, the chunk compressor of compressed items.
//
// A chunk of 1 to kChunkSize source bytes becomes either
//   stored form:     0x80, then the source bytes unchanged (length n + 1), or
//   compressed form: 0x40, a 16-bit command word (high byte first), then items;
//                    a further command word stands before every 17th, 33rd, ...
//                    item. Command bits, most significant first: 0 a literal
//                    byte; 1 a copy or a run:
//                      copy, 2 bytes: (offset * 16) + (length - 3), high byte
//                        first; offset 1..4095, length 3..18, may overlap;
//                      run, 4 bytes: 0x00, (length - 16) as 12 bits (high
//                        nibble in the low nibble of the 2nd byte, low byte in
//                        the 3rd), then the byte to repeat; length 16..4095.
// The compressed form is used only when it is no longer than the source.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rdb {

inline constexpr std::size_t kChunkSize = 32768;
// The largest chunk: a stored chunk of kChunkSize bytes.
inline constexpr std::size_t kMaxChunkLength = kChunkSize + 1;
// Output room the compressor needs for a chunk of n bytes: n + this. The
// output position is tested only before each step, and one step can place a
// command word and a run item past it.
inline constexpr std::size_t kCompressSlack = 6;

// Source positions by hash of three bytes, 0xFFFF for none.
using TLZHashTable = std::array<std::uint16_t, 4096>;

// Compresses source (at most kChunkSize bytes) into dest, which must hold at
// least source.size() + kCompressSlack bytes; returns the chunk length L.
// Reads nothing outside source. The hash table is reset for every chunk.
std::size_t CompressChunk(std::span<const std::uint8_t> source, std::span<std::uint8_t> dest, TLZHashTable &hashTable);

// Expands one chunk into dest and returns the bytes produced, never more than
// min(dest.size(), kChunkSize). A chunk that would produce more, a copy that
// reaches before the start of dest, or an item cut off by the chunk's end
// raises ERDBDamagedItem. A chunk shorter than 2 bytes yields nothing.
std::size_t ExpandChunk(std::span<const std::uint8_t> chunk, std::span<std::uint8_t> dest);

}  // namespace rdb
