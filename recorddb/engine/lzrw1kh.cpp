/*
 * Compresses one chunk into the LZRW1-KH form and expands it back. CompressChunk tries, at each
 * position, a run of one repeated byte, then a copy found through the three-byte hash table, else
 * a literal. It collects one flag bit per item into command words written at places it reserved.
 * Output that outgrows the source is replaced by the stored form. ExpandChunk reads the flags
 * back, top bit first, and checks every item against the chunk's end and the output room.
 */
#include "recorddb/engine/lzrw1kh.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

constexpr std::uint8_t kStoredFlag = 0x80;
constexpr std::uint8_t kCompressedFlag = 0x40;
constexpr std::uint16_t kEmptySlot = 0xFFFF;
constexpr std::size_t kMaxOffset = 4095;
constexpr std::size_t kMinCopy = 3;
constexpr std::size_t kMaxCopy = 18;
constexpr std::size_t kMinRun = 16;
constexpr std::size_t kMaxRun = 4095;
constexpr int kItemsPerCommand = 16;

struct Match {
  std::size_t position = 0;
  std::size_t length = 0;
};

// One probe of the hash table for the three bytes at x; the slot then points at
// x whatever the outcome. The caller makes sure three bytes remain.
Match FindMatch(std::span<const std::uint8_t> source, std::size_t x, TLZHashTable &hashTable) {
  // The three bytes are folded into a 12-bit slot. Only positions where an item starts are
  // entered; bytes inside a copy or run are never hashed.
  const std::uint32_t v = (((std::uint32_t(source[x]) << 4) ^ source[x + 1]) << 4) ^ source[x + 2];
  const std::uint32_t h = ((v * 40543u) >> 4) & 0xFFF;
  Match match;
  const std::uint16_t p = hashTable[h];
  hashTable[h] = static_cast<std::uint16_t>(x);
  // Positions are below 32768, so 0xFFFF never names one; an entry more than 4095 bytes back
  // cannot be encoded.
  if (p == kEmptySlot || x - p > kMaxOffset) return match;
  std::size_t m = 0;
  while (m < kMaxCopy && x + m < source.size() && source[x + m] == source[p + m]) ++m;
  if (m >= kMinCopy) match = {p, m};
  return match;
}

void PutWord(std::uint8_t *at, std::uint16_t word) {
  at[0] = static_cast<std::uint8_t>(word >> 8);
  at[1] = static_cast<std::uint8_t>(word);
}

[[noreturn]] void Damaged(const char *what) { throw ERDBDamagedItem(what); }

}  // namespace

std::size_t CompressChunk(std::span<const std::uint8_t> source, std::span<std::uint8_t> dest, TLZHashTable &hashTable) {
  const std::size_t n = source.size();
  if (n > kChunkSize || dest.size() < n + kCompressSlack)
    throw std::invalid_argument("CompressChunk: chunk too long or output too small");
  // Reset for each chunk, so no copy reaches into another chunk and each chunk expands on its own.
  hashTable.fill(kEmptySlot);

  std::uint8_t *out = dest.data();
  out[0] = kCompressedFlag;
  // Bytes 1 and 2 are reserved for the first command word, which is written once its items are
  // known; items start at byte 3.
  std::size_t commandAt = 1;
  std::size_t y = 3;
  std::size_t x = 0;
  int counter = 0;
  std::uint16_t command = 0;

  while (x < n && y <= n) {
    if (counter == kItemsPerCommand) {
      PutWord(out + commandAt, command);
      commandAt = y;
      y += 2;
      counter = 0;
    }
    std::size_t k = 1;
    while (x + k < n && k < kMaxRun && source[x + k] == source[x]) ++k;
    // Runs are tried before copies. Example: 20 bytes of A give 0x00, 0x00, 0x04, A; the zero
    // first byte and small second byte read as offset 0, which marks a run for ExpandChunk.
    if (k >= kMinRun) {
      const std::size_t stored = k - kMinRun;
      out[y] = 0;
      out[y + 1] = static_cast<std::uint8_t>(stored >> 8);
      out[y + 2] = static_cast<std::uint8_t>(stored);
      out[y + 3] = source[x];
      x += k;
      y += 4;
      command = static_cast<std::uint16_t>(command << 1 | 1);
    } else if (Match match = x + kMinCopy <= n ? FindMatch(source, x, hashTable) : Match{}; match.length) {
      // Positions within two bytes of the end can never start a match, so
      // skipping their probe leaves the output as it would be.
      PutWord(out + y, static_cast<std::uint16_t>((x - match.position) << 4 | (match.length - kMinCopy)));
      x += match.length;
      y += 2;
      command = static_cast<std::uint16_t>(command << 1 | 1);
    } else {
      out[y++] = source[x++];
      command = static_cast<std::uint16_t>(command << 1);
    }
    ++counter;
  }
  // Shifting up a partly filled last word puts the first item's bit on top: 3 items flagged 1, 0,
  // 1 give 0xA000.
  PutWord(out + commandAt, static_cast<std::uint16_t>(std::uint32_t(command) << (kItemsPerCommand - counter)));

  // Example: a 2-byte source never enters the loop (y = 3 > 2) and comes out stored, 3 bytes long;
  // an empty source gives just the flag byte.
  if (y > n) {
    out[0] = kStoredFlag;
    std::memcpy(out + 1, source.data(), n);
    return n + 1;
  }
  return y;
}

std::size_t ExpandChunk(std::span<const std::uint8_t> chunk, std::span<std::uint8_t> dest) {
  const std::size_t length = chunk.size();
  const std::size_t room = std::min(dest.size(), kChunkSize);
  if (length < 2) return 0;
  if (chunk[0] == kStoredFlag) {
    if (length - 1 > room) Damaged("stored chunk longer than a chunk");
    std::memcpy(dest.data(), chunk.data() + 1, length - 1);
    return length - 1;
  }

  std::uint8_t *out = dest.data();
  std::size_t y = 0;
  std::size_t x = 3;
  // A 2-byte chunk has no command word, and with x already past its end nothing is produced.
  std::uint16_t command = length >= 3 ? static_cast<std::uint16_t>(chunk[1] << 8 | chunk[2]) : 0;
  int bitsLeft = kItemsPerCommand;
  while (x < length) {
    if (bitsLeft == 0) {
      if (x + 2 > length) Damaged("command word cut off");
      command = static_cast<std::uint16_t>(chunk[x] << 8 | chunk[x + 1]);
      x += 2;
      bitsLeft = kItemsPerCommand;
    }
    if ((command & 0x8000) == 0) {
      if (x >= length) Damaged("literal cut off");
      if (y >= room) Damaged("chunk expands too far");
      out[y++] = chunk[x++];
    } else {
      if (x + 2 > length) Damaged("copy cut off");
      // Offset takes the first byte and the high nibble of the second; a run's leading zero byte
      // and small length byte give 0.
      const std::size_t offset = std::size_t(chunk[x]) << 4 | chunk[x + 1] >> 4;
      if (offset != 0) {
        const std::size_t count = (chunk[x + 1] & 0x0F) + kMinCopy;
        if (offset > y) Damaged("copy reaches before the chunk");
        if (count > room - y) Damaged("chunk expands too far");
        // Byte by byte: a copy may repeat bytes it has just produced.
        for (std::size_t i = 0; i < count; ++i, ++y) out[y] = out[y - offset];
        x += 2;
      } else {
        if (x + 4 > length) Damaged("run cut off");
        const std::size_t count = (std::size_t(chunk[x + 1]) << 8 | chunk[x + 2]) + kMinRun;
        if (count > room - y) Damaged("chunk expands too far");
        std::memset(out + y, chunk[x + 3], count);
        y += count;
        x += 4;
      }
    }
    command = static_cast<std::uint16_t>(command << 1);
    --bitsLeft;
  }
  return y;
}

}  // namespace rdb
