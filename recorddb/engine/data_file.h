#pragma once

// The data part of an open database: the temporary file that entries' bytes
// are appended to.
//
// Appended bytes gather in memory and go to the file a block at a time. The
// disk space they will take is set aside in the file first, so that a full
// disk fails the append that meets it and never a later write of the block.
// On a file system that cannot set space aside, every append is written at
// once instead.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "recorddb/engine/file_stream.h"

namespace rdb {

class TDataFile {
 public:
  // Opens an existing file read-write; its whole content is the data part.
  // Raises EFileError.
  explicit TDataFile(const std::string &name);

  std::int64_t Length() const { return written_ + static_cast<std::int64_t>(pending_.size()); }

  // Adds the bytes at Length(). False when they cannot be stored; nothing is
  // added then.
  bool Append(std::span<const std::uint8_t> bytes);
  // Writes over bytes that lie wholly below Length(); false when that fails.
  bool Overwrite(std::int64_t position, std::span<const std::uint8_t> bytes);
  // The count of bytes read, short only at Length().
  std::size_t ReadAt(std::int64_t position, void *buffer, std::size_t n);
  // Drops the bytes from length on. Length() is length afterwards even when
  // the file cannot be cut (EStreamError); what lies beyond is written over.
  void Cut(std::int64_t length);
  // Writes the gathered bytes to the file. Raises EStreamError.
  void Flush();

 private:
  static constexpr std::size_t kBlock = 256 * 1024;
  static constexpr std::int64_t kReserveStep = 1024 * 1024;

  // Makes sure the file has space set aside up to end; false when the disk
  // refuses it.
  bool Reserve(std::int64_t end);
  bool WriteThrough(std::span<const std::uint8_t> bytes);
  // Raises EStreamError.
  void CutFile(std::int64_t length);

  TFileStream file_;
  // Bytes in the file, and the bytes after them still in memory.
  std::int64_t written_ = 0;
  std::vector<std::uint8_t> pending_;
  // The file's space is set aside up to here.
  std::int64_t reserved_ = 0;
  bool writeThrough_ = false;
};

}  // namespace rdb
