/*
 * Implements the expand and compress checks: raw bytes are expanded both as one chunk and as a
 * stored item, and RoundTripItem's item is compressed, its chunk records inspected and the result
 * expanded again. The expand checks accept ERDBDamagedItem as a valid refusal; any other
 * std::exception becomes a fault text.
 */
#include "recorddb/fuzz/rdb_fuzz_checks.h"

#include <algorithm>
#include <exception>

#include "recorddb/engine/compress_stream.h"
#include "recorddb/engine/lzrw1kh.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdbfuzz {
namespace {

using rdb::kChunkSize;
using rdb::kMaxChunkLength;

// Five chunks and a bit: every boundary case, while each run stays fast.
constexpr std::size_t kLargestRoundTripItem = 5 * kChunkSize + 1000;

std::string CheckExpandChunk(const std::uint8_t *data, std::size_t size) {
  // Inputs longer than any chunk can be are not tried as one chunk.
  if (size > kMaxChunkLength) return {};
  std::vector<std::uint8_t> out(kChunkSize);
  try {
    const std::size_t produced = rdb::ExpandChunk({data, size}, out);
    if (produced > kChunkSize) return "chunk expanded beyond its limit";
    // A first byte of 0x80 marks a chunk whose bytes follow as they are, so the output must be the
    // input minus that byte.
    if (size >= 2 && data[0] == 0x80 && produced != size - 1) return "stored chunk changed length";
  } catch (const rdb::ERDBDamagedItem &) {
  }
  return {};
}

std::string CheckExpandStream(const std::uint8_t *data, std::size_t size) {
  rdb::TMemoryStream source(std::vector<std::uint8_t>(data, data + size));
  rdb::TMemoryStream out;
  try {
    rdb::ExpandStream(source, out, std::int64_t(size));
    if (source.Position() != std::int64_t(size)) return "item not consumed exactly";
    if (out.Position() != 0) return "expanded item not rewound";
    // Each record takes at least two bytes of the item and expands to at most kChunkSize, hence
    // the bound: a 10-byte item allows five chunks.
    if (std::size_t(out.Size()) > size / 2 * kChunkSize) return "item expanded beyond its records";
  } catch (const rdb::ERDBDamagedItem &) {
  }
  return {};
}

// The records of a freshly compressed item of n bytes: one per chunk, each in
// the form the chunk's length calls for.
std::string CheckRecords(const std::vector<std::uint8_t> &stored, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t done = 0; done < n; done += kChunkSize) {
    // Three bytes are needed for the two-byte little-endian length and the form byte.
    if (at + 3 > stored.size()) return "records missing";
    const std::size_t length = stored[at] | std::size_t(stored[at + 1]) << 8;
    const std::size_t chunk = std::min(kChunkSize, n - done);
    const std::uint8_t form = stored[at + 2];
    // A stored record (0x80) is exactly the chunk plus its form byte; any other must be 0x40 and
    // no longer than the chunk. For n = kChunkSize + 10 there are two records, the second for a
    // 10-byte chunk.
    if (form == 0x80 ? length != chunk + 1 : form != 0x40 || length > chunk) return "chunk of the wrong form or length";
    at += 2 + length;
  }
  return at == stored.size() ? std::string() : "bytes after the last record";
}

}  // namespace

std::vector<std::uint8_t> RoundTripItem(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return {};
  if ((data[0] & 1) == 0) return std::vector<std::uint8_t>(data + 1, data + size);
  std::vector<std::uint8_t> item;
  for (std::size_t i = 1; i + 1 < size && item.size() < kLargestRoundTripItem; i += 2)
    item.insert(item.end(), std::size_t(data[i]) * data[i] / 2 + 1, data[i + 1]);
  return item;
}

std::string CheckExpand(const std::uint8_t *data, std::size_t size) {
  try {
    std::string fault = CheckExpandChunk(data, size);
    return fault.empty() ? CheckExpandStream(data, size) : fault;
  } catch (const std::exception &e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

std::string CheckCompressRoundTrip(const std::uint8_t *data, std::size_t size) {
  try {
    const std::vector<std::uint8_t> item = RoundTripItem(data, size);
    rdb::TMemoryStream source(item);
    rdb::TMemoryStream stored;
    const std::int64_t storedSize = rdb::CompressStream(source, stored);
    if (storedSize != stored.Size()) return "stored size differs from the bytes written";
    if (std::string fault = CheckRecords(stored.Bytes(), item.size()); !fault.empty()) return fault;
    // Rewinds so that expansion reads the stored item from its first byte.
    stored.SetPosition(0);
    rdb::TMemoryStream out;
    rdb::ExpandStream(stored, out, storedSize);
    return out.Bytes() == item ? std::string() : "expanded item differs";
  } catch (const std::exception &e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

}  // namespace rdbfuzz
