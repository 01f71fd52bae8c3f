/*
 * Implements the all-or-nothing transfers shared by every TStream, and the in-memory stream. That
 * stream keeps its bytes in a vector with a separate position, which may lie past the end until a
 * write fills the gap.
 */
#include "recorddb/engine/include/rdb.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace rdb {

void TStream::ReadBuffer(void *buffer, std::size_t n) {
  if (Read(buffer, n) != n) throw EReadError();
}

void TStream::WriteBuffer(const void *buffer, std::size_t n) {
  if (Write(buffer, n) != n) throw EStreamError("Stream write error");
}

std::size_t TMemoryStream::Read(void *buffer, std::size_t n) {
  if (position_ >= bytes_.size()) return 0;
  const std::size_t count = std::min(n, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return count;
}

std::size_t TMemoryStream::Write(const void *buffer, std::size_t n) {
  if (n == 0) return 0;
  // Writing from a position past the end zero-fills the gap: with 4 bytes and position 10, writing
  // 2 bytes gives size 12, with bytes 4 to 9 zero.
  if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
  std::memcpy(bytes_.data() + position_, buffer, n);
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = static_cast<std::int64_t>(position_);
      break;
    case SeekOrigin::End:
      base = Size();
      break;
  }
  // Rejects offsets that would give a negative position or overflow 64 bits.
  if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base)
    throw EStreamError("Invalid stream position");
  position_ = static_cast<std::size_t>(base + offset);
  return base + offset;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  bytes_.resize(static_cast<std::size_t>(size));
  // Shrinking pulls the position back to the new end.
  position_ = std::min(position_, bytes_.size());
}

void TMemoryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

}  // namespace rdb
