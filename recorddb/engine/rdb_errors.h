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

// The rest of the family. Messages with %s name the database file (or, for
// ERDBBadKey, the key).
class ERDBListError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
class ERDBFileError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
class ERDBIndexError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
class ERDBInvalidPW : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
class ERDBBadKey : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
class ERDBOutOfBounds : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
class ERDBNoData : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
class ERDBReadOnly : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
class ERDBNoFile : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
// A call made from a handler while the database is in the middle of a long
// operation.
class ERDBBusy : public ERDBIndexError {
 public:
  ERDBBusy() : ERDBIndexError("Illegal operation - the database is busy") {}
};

// Failures of the data-bound item; ERDBItemError is never raised itself.
class ERDBItemError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
class ERDBKeyError : public ERDBItemError {
 public:
  ERDBKeyError() : ERDBItemError("Cannot store data unless an OnKey handler is assigned") {}
};

inline constexpr const char* kMsgListIndexOutOfBounds = "The list index is out of bounds";
inline constexpr const char* kMsgDuplicateKey = "Duplicate keys are not allowed";
inline constexpr const char* kMsgNoMemory = "Insufficient memory to compress or expand";
inline constexpr const char* kMsgNotValidFile = "The file %s is not a valid RDB file";
inline constexpr const char* kMsgInvalidPassword = "The password you have provided is invalid";
inline constexpr const char* kMsgIndexNoMemory = "Not enough memory to extend the index to %s";
inline constexpr const char* kMsgNoTempFile = "Could not create a necessary temporary file";
inline constexpr const char* kMsgNoFile = "Illegal operation - no file assigned";
inline constexpr const char* kMsgCannotExtend = "Unable to extend the file %s";

// The message with its first %s replaced by arg.
std::string FormatMessage(const char* format, const std::string& arg);

}  // namespace rdb
