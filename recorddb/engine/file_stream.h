#pragma once

// A TStream on an operating-system file.

#include <functional>
#include <string>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {

// A file that could not be opened, created or put in place, with the
// system's error number and the file's name.
class EFileError : public EStreamError {
 public:
  EFileError(const char *format, int error, const std::string &path)
      : EStreamError(FormatMessage(format, path)), Errno(error), Path(path) {}
  int Errno;
  std::string Path;
};

// Fault injection for tests: while set, a write to a file for which it
// returns true, or a request to set space aside in it, does nothing and
// reports failure, as a full disk would.
std::function<bool(const std::string &fileName)> &WriteFault();

// What became of a request to set disk space aside.
enum class TReserve {
  Done,
  Refused,      // the disk is full, or the write fault says so
  Unsupported,  // the file system cannot do it
};

enum class TFileMode {
  OpenRead,       // an existing file, read only
  OpenReadWrite,  // an existing file
  Create,         // created, or emptied when it exists
  CreateNew,      // created; refused when the name exists
};

class TFileStream : public TStream {
 public:
  // Raises EFileError "Cannot open file %s" or "Cannot create file %s".
  TFileStream(const std::string &name, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream &) = delete;
  TFileStream &operator=(const TFileStream &) = delete;

  std::size_t Read(void *buffer, std::size_t n) override;
  std::size_t Write(const void *buffer, std::size_t n) override;
  // At a position, leaving the stream's position alone; the counts are as
  // for Read and Write.
  std::size_t ReadAt(std::int64_t position, void *buffer, std::size_t n);
  std::size_t WriteAt(std::int64_t position, const void *buffer, std::size_t n);
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;
  // Sets disk space aside for the bytes at position .. position + length
  // without changing the file's size, so that writing them later cannot meet
  // a full disk.
  TReserve Reserve(std::int64_t position, std::int64_t length);
  // Copies up to n bytes from source's position to this stream's, both
  // moving on, inside the system without passing them through the process.
  // Returns the count copied, short only when source ends; -1 when the system
  // cannot copy between the two files (nothing was copied then). Raises
  // EStreamError "Stream write error" when a write fails.
  std::int64_t CopyFrom(TFileStream &source, std::int64_t n);
  // Whether WriteFault makes writes to this file fail.
  bool WriteFaulted() const { return WriteFault() && WriteFault()(name_); }

  // Closes the file, first forcing its bytes to the disk when sync is set.
  // Raises EStreamError "Stream write error" when the system reports that
  // written bytes were lost.
  void Close(bool sync = false);
  const std::string &FileName() const { return name_; }

 private:
  std::string name_;
  int handle_ = -1;
};

}  // namespace rdb
