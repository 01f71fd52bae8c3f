/*
 * Compresses a whole stream as a sequence of records, one per chunk of at most kChunkSize bytes,
 * and expands such records back. Each record is a two-byte little-endian length followed by that
 * many bytes of LZRW1-KH output. Expanding reads records until the stored size is used up, and
 * checks every length before reading.
 */
#include "recorddb/engine/compress_stream.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "recorddb/engine/lzrw1kh.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

// The buffers of one call, allocated together so that a shortage of memory
// is reported before any byte moves.
struct ChunkBuffers {
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> output;
  std::unique_ptr<TLZHashTable> hashTable;

  ChunkBuffers(std::size_t inputSize, std::size_t outputSize, bool withHashTable) {
    try {
      input.resize(inputSize);
      output.resize(outputSize);
      if (withHashTable) hashTable = std::make_unique<TLZHashTable>();
    } catch (const std::bad_alloc &) {
      // A shortage of memory becomes ERDBNoCompress before either stream has been touched.
      throw ERDBNoCompress();
    }
  }
};

}  // namespace

std::int64_t CompressStream(TStream &source, TStream &dest) {
  // The output gets kCompressSlack extra bytes beyond a chunk.
  ChunkBuffers buffers(kChunkSize, kChunkSize + kCompressSlack, true);
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  std::int64_t written = 0;
  // A source 2.5 chunks long gives three records, the last from half a chunk; an empty source
  // writes nothing and returns 0.
  for (std::int64_t position = 0; position < size;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - position, kChunkSize));
    source.ReadBuffer(buffers.input.data(), n);
    position += static_cast<std::int64_t>(n);
    const std::size_t length = CompressChunk(std::span(buffers.input.data(), n), buffers.output, *buffers.hashTable);
    const std::uint8_t header[2] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
    dest.WriteBuffer(header, 2);
    dest.WriteBuffer(buffers.output.data(), length);
    // The count includes each record's two-byte header.
    written += static_cast<std::int64_t>(2 + length);
  }
  return written;
}

void ExpandStream(TStream &source, TStream &dest, std::int64_t storedSize) {
  ChunkBuffers buffers(kMaxChunkLength, kChunkSize, false);
  dest.SetPosition(0);
  for (std::int64_t consumed = 0; consumed < storedSize;) {
    std::uint8_t header[2];
    if (storedSize - consumed < 2 || source.Read(header, 2) != 2) throw ERDBDamagedItem("chunk record length cut off");
    consumed += 2;
    // Header bytes 0x34 0x12 give a length of 0x1234, which is 4660.
    const std::size_t length = header[0] | std::size_t(header[1]) << 8;
    // A length running past kMaxChunkLength or past the item's remaining bytes marks damage and
    // stops the expansion before the read.
    if (length > kMaxChunkLength || static_cast<std::int64_t>(length) > storedSize - consumed)
      throw ERDBDamagedItem("chunk record longer than its item");
    if (source.Read(buffers.input.data(), length) != length) throw ERDBDamagedItem("chunk record cut off");
    consumed += static_cast<std::int64_t>(length);
    const std::size_t produced = ExpandChunk(std::span(buffers.input.data(), length), buffers.output);
    dest.WriteBuffer(buffers.output.data(), produced);
  }
  // Leaves the expanded data ready to be read from its start.
  dest.SetPosition(0);
}

}  // namespace rdb
