#include "recorddb/engine/rdb_errors.h"

namespace rdb {

std::string FormatMessage(const char *format, const std::string &arg) {
  std::string message(format);
  if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, arg);
  return message;
}

}  // namespace rdb
