/*
 * Buffers reads and writes of zero-terminated keys and little-endian 32-bit integers over a file
 * stream, using one block buffer for both. bufferPos_ is the next byte to consume or write, and
 * bufferFill_ is how much of the buffer holds file data. A write fills the buffer from index 0
 * and, when pending, is written out from the start. TTempBFStream writes a temporary file that
 * replaces the target only on Commit.
 */
#include "recorddb/engine/bf_stream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "recorddb/engine/rdb_errors.h"
#include "recorddb/engine/temp_files.h"

namespace rdb {
namespace {

constexpr std::size_t kMaxKeyLength = 255;

// Room for the longest key with its zero byte and an integer.
constexpr std::size_t kSmallestBuffer = kMaxKeyLength + 1 + 4 + 1;

// Converts a failure to create the file into ERDBIndexError; the temporary file lies in the
// target's directory.
TTempLock NewTempFile(const std::string &targetName, const std::string &tag) {
  try {
    return MakeTempFileName(std::filesystem::path(targetName).parent_path().string(), "RDT", tag);
  } catch (const EFileError &) {
    throw ERDBIndexError(kMsgNoTempFile);
  }
}

}  // namespace

TBFStream::TBFStream(const std::string &name, TFileMode mode, std::int64_t bufferSize) : TFileStream(name, mode) {
  const std::size_t allocated = AllocBlockBuffer(buffer_, bufferSize == -1 ? Size() : bufferSize);
  // Anything smaller could not hold one longest key with its zero byte and an integer.
  if (allocated < kSmallestBuffer) throw std::bad_alloc();
  bufferSize_ = allocated - 1;
  // Sets bufferPos_ and bufferFill_ to bufferSize_, so the buffer starts empty: the first Fill
  // reads from the file, and the first write finds no room, flushes nothing and restarts at 0.
  FlushBuffer();
}

TBFStream::~TBFStream() {
  try {
    WritePending();
  } catch (...) {
    // A writer that cares flushed before; a destructor cannot report.
  }
}

bool TBFStream::ReadString(std::string &key) {
  for (;;) {
    const std::size_t available = bufferFill_ - bufferPos_;
    // Searches at most 256 bytes, a 255-byte key plus its zero.
    const std::size_t window = std::min(available, kMaxKeyLength + 1);
    const char *start = reinterpret_cast<const char *>(buffer_.get()) + bufferPos_;
    if (const void *zero = std::memchr(start, 0, window)) {
      const std::size_t n = static_cast<const char *>(zero) - start;
      key.assign(start, n);
      bufferPos_ += n + 1;
      return true;
    }
    // With 256 bytes and no zero byte, the data is not a key. Otherwise the file is re-read from
    // the first unconsumed byte. For example, with bufferSize_ 1024, bufferPos_ 1000 and 24 bytes
    // without a zero, the refill seeks back 24 and reads a full buffer again.
    if (available > kMaxKeyLength || !Fill(available + 1)) return false;
  }
}

bool TBFStream::ReadInteger(std::int32_t &value) {
  if (!Fill(4)) return false;
  const std::uint8_t *p = buffer_.get() + bufferPos_;
  value = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24);
  bufferPos_ += 4;
  return true;
}

void TBFStream::WriteString(std::string_view key) {
  const std::size_t length = std::min(key.size(), kMaxKeyLength);
  // With bufferSize_ 1024 and bufferPos_ 1020, a 3-byte key needs 4 bytes and fits exactly; a
  // 4-byte key forces a flush first.
  if (bufferPos_ + length + 1 > bufferSize_) {
    FlushBuffer();
    bufferPos_ = 0;
  }
  std::memcpy(buffer_.get() + bufferPos_, key.data(), length);
  buffer_[bufferPos_ + length] = 0;
  bufferPos_ += length + 1;
  bufferDirty_ = true;
}

void TBFStream::WriteInteger(std::int32_t value) {
  if (bufferPos_ + 4 > bufferSize_) {
    FlushBuffer();
    bufferPos_ = 0;
  }
  const auto v = static_cast<std::uint32_t>(value);
  std::uint8_t *p = buffer_.get() + bufferPos_;
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
  bufferPos_ += 4;
  bufferDirty_ = true;
}

void TBFStream::FlushBuffer() {
  WritePending();
  // Zeroes the spare byte too, and marks everything as consumed.
  std::memset(buffer_.get(), 0, bufferSize_ + 1);
  bufferPos_ = bufferSize_;
  bufferFill_ = bufferSize_;
}

void TBFStream::ResyncBuffer() {
  // Taken before WritePending clears the flag: only unconsumed read data calls for a seek back.
  const bool reading = !bufferDirty_;
  WritePending();
  std::memset(buffer_.get(), 0, bufferSize_ + 1);
  if (reading && bufferFill_ > bufferPos_)
    TFileStream::Seek(-static_cast<std::int64_t>(bufferFill_ - bufferPos_), SeekOrigin::Current);
}

std::int64_t TBFStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // Pending bytes must reach the file at the old position, and buffered read data is void after a
  // move.
  FlushBuffer();
  return TFileStream::Seek(offset, origin);
}

bool TBFStream::Fill(std::size_t needed) {
  while (bufferFill_ - bufferPos_ < needed) {
    // A refill that came back short reached the end of the file; a buffer
    // refilled from its start cannot take more.
    if (bufferFill_ < bufferSize_ || bufferPos_ == 0) return false;
    ResyncBuffer();
    bufferPos_ = 0;
    // A count short of bufferSize_ marks the end of the file for the next pass.
    bufferFill_ = Read(buffer_.get(), bufferSize_);
  }
  return true;
}

void TBFStream::WritePending() {
  if (!bufferDirty_) return;
  // Cleared before writing, so that a failed write is not repeated by the destructor.
  bufferDirty_ = false;
  WriteBuffer(buffer_.get(), bufferPos_);
}

TTempBFStream::TTempBFStream(const std::string &targetName, const std::string &tag)
    : TTempBFStream(targetName, NewTempFile(targetName, tag)) {}

TTempBFStream::TTempBFStream(const std::string &targetName, TTempLock lock) try
    : TBFStream(lock.Name(), TFileMode::Create, 32768),
      TempName(lock.Name()),
      TargetName(targetName),
      lock_(std::move(lock)) {
} catch (...) {
  // When the stream cannot be opened, the temporary file is deleted; the exception still
  // propagates.
  lock.Remove();
}

TTempBFStream::~TTempBFStream() {
  if (committed_) return;
  // Keeps the base destructor from writing into a file about to be removed.
  DiscardBuffer();
  lock_.Remove();
}

void TTempBFStream::Commit() {
  FlushBuffer();
  Close();
  ReplaceFile(TempName, TargetName);
  // Set only after the replacement succeeded; if it raised, the destructor still deletes the
  // temporary file.
  committed_ = true;
  lock_.Release();
}

}  // namespace rdb
