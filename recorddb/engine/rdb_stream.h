#pragma once

// The byte streams the engine moves items through.
//
// TStream is a positioned sequence of bytes: Read and Write work at the
// position and advance it, Write past the end grows the stream. Read returns
// fewer bytes than asked only at the end; Write returns fewer only when the
// medium fails. ReadBuffer and WriteBuffer are the all-or-nothing forms and
// raise EReadError ("Stream read error") or EStreamError ("Stream write
// error") on a short transfer. Positions and sizes are 64-bit and never negative.
//
// TMemoryStream keeps its bytes in memory; a file-backed stream derives from
// TStream the same way.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rdb {

// A stream could not deliver or take all the bytes asked of it. Deliberately
// outside the ERDBError family: it is the stream's own failure, not the engine's.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read that could not deliver the bytes asked of it: "Stream read error".
class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError("Stream read error") {}
};

enum class SeekOrigin { Begin, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to n bytes at the position; returns the count read.
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // Writes n bytes at the position; returns the count written.
  virtual std::size_t Write(const void* buffer, std::size_t n) = 0;
  // Moves the position and returns it; a position before the start raises EStreamError.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size() = 0;
  // Cuts or extends (with zero bytes) the stream; the position stays unless it
  // would lie past the new end, then it moves to the end.
  virtual void SetSize(std::int64_t size) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }

  void ReadBuffer(void* buffer, std::size_t n);
  void WriteBuffer(const void* buffer, std::size_t n);
};

class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t n) override;
  std::size_t Write(const void* buffer, std::size_t n) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  void SetSize(std::int64_t size) override;

  // Empties the stream and rewinds it.
  void Clear();
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace rdb
