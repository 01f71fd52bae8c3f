#pragma once

// Buffered reading and writing of the index part: zero-terminated keys and
// 32-bit little-endian integers.

#include <cstdint>
#include <string>
#include <string_view>

#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/scramble.h"
#include "recorddb/engine/temp_files.h"

namespace rdb {

class TBFStream : public TFileStream {
 public:
  // A buffer size of -1 asks for the file's length. The buffer holds between
  // 1024 and 524288 bytes, less only when memory is short.
  TBFStream(const std::string &name, TFileMode mode, std::int64_t bufferSize);
  // Writes what is pending; a writer that must know whether that worked calls
  // FlushBuffer first.
  ~TBFStream() override;

  // A key of at most 255 bytes and its zero byte. False at the end of the
  // data, and when no zero byte follows within 256 bytes.
  bool ReadString(std::string &key);
  // False when fewer than 4 bytes are left.
  bool ReadInteger(std::int32_t &value);
  // The key (its first 255 bytes) and a zero byte.
  void WriteString(std::string_view key);
  void WriteInteger(std::int32_t value);

  // Writes the pending bytes (raising EStreamError when the file takes fewer)
  // and empties the buffer, as if its contents were consumed.
  void FlushBuffer();
  // Writes the pending bytes, empties the buffer and moves the file back to
  // the first byte read but not consumed.
  void ResyncBuffer();
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 protected:
  // Forgets the pending bytes.
  void DiscardBuffer() { bufferDirty_ = false; }

 private:
  // Whether at least `needed` unconsumed bytes are in the buffer after reading
  // on from the file where necessary.
  bool Fill(std::size_t needed);
  void WritePending();

  TBlockBuffer buffer_;
  std::size_t bufferSize_ = 0;
  std::size_t bufferPos_ = 0;
  std::size_t bufferFill_ = 0;
  bool bufferDirty_ = false;
};

// Writes a fresh temporary file, beside its target, that takes the target's
// place only on Commit; without a commit the temporary file is deleted and
// the target left as it was.
class TTempBFStream : public TBFStream {
 public:
  // The temporary file is "RDT" + tag + ... (temp_files.h). Raises
  // ERDBIndexError "Could not create a necessary temporary file".
  explicit TTempBFStream(const std::string &targetName, const std::string &tag = "");
  ~TTempBFStream() override;

  void Commit();

  const std::string TempName;
  const std::string TargetName;

 private:
  TTempBFStream(const std::string &targetName, TTempLock lock);
  TTempLock lock_;
  bool committed_ = false;
};

}  // namespace rdb
