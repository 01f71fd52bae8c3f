#pragma once

// Compressed items: the item's bytes cut into chunks of kChunkSize bytes (the
// last one shorter), each stored as a chunk record:
//   u16 little-endian L (1 .. kMaxChunkLength), then the L bytes of the chunk
//   in LZRW1-KH form (lzrw1kh.h).
// The records stand back to back; the item's stored size is the sum of 2 + L.
// An empty item has no record at all.

#include <cstdint>

#include "recorddb/engine/include/rdb.h"

namespace rdb {

// Rewinds source and appends the chunk records of its whole content at dest's
// current position; returns the bytes written (the stored size). The source is
// left at its end. Raises ERDBNoCompress when its buffers cannot be allocated.
std::int64_t CompressStream(TStream &source, TStream &dest);

// Reads chunk records from source's current position until storedSize bytes
// are consumed and writes the expanded bytes to dest from its start; dest is
// rewound at the end. Bytes of dest past the expanded ones are left as they
// were, so callers pass an empty dest. Every record must lie wholly inside the
// stored size and the source; anything else raises ERDBDamagedItem. Raises
// ERDBNoCompress when its buffers cannot be allocated.
void ExpandStream(TStream &source, TStream &dest, std::int64_t storedSize);

}  // namespace rdb
