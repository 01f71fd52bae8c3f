#pragma once

// The engine's messages and its internal error.

#include <string>

#include "recorddb/engine/include/rdb.h"

namespace rdb {

// The expander's report of a damaged compressed item. It knows no file name;
// the item read turns it into the file error that names the database.
class ERDBDamagedItem : public ERDBError {
 public:
  using ERDBError::ERDBError;
};

inline constexpr const char *kMsgListIndexOutOfBounds = "The list index is out of bounds";
inline constexpr const char *kMsgDuplicateKey = "Duplicate keys are not allowed";
inline constexpr const char *kMsgNoMemory = "Insufficient memory to compress or expand";
inline constexpr const char *kMsgNotValidFile = "The file %s is not a valid RDB file";
inline constexpr const char *kMsgInvalidPassword = "The password you have provided is invalid";
inline constexpr const char *kMsgIndexNoMemory = "Not enough memory to extend the index to %s";
inline constexpr const char *kMsgNoTempFile = "Could not create a necessary temporary file";
inline constexpr const char *kMsgNoFile = "Illegal operation - no file assigned";
inline constexpr const char *kMsgCannotExtend = "Unable to extend the file %s";

// The message with its first %s replaced by arg.
std::string FormatMessage(const char *format, const std::string &arg);

}  // namespace rdb
