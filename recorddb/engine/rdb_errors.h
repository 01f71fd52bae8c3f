#pragma once

#include <stdexcept>
#include <string>

namespace rdb {

// Every failure the record database engine raises on its own belongs to this
// family, so a caller can catch the engine's errors apart from everything else.
class ERDBError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A buffer for compressing or expanding an item could not be allocated; the
// item is neither written nor read.
class ERDBNoCompress : public ERDBError {
 public:
  ERDBNoCompress() : ERDBError("Insufficient memory to compress or expand") {}
};

// The stored bytes of a compressed item are damaged: a chunk record that cannot
// be read whole, a chunk that expands beyond its limit, or a copy reaching before
// the start of its chunk. The expander knows no file name; the item read turns
// this into the file error that names the database.
class ERDBDamagedItem : public ERDBError {
 public:
  using ERDBError::ERDBError;
};

}  // namespace rdb
