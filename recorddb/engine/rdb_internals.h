#pragma once

// What the engine's own tests and checks see of a database beyond its API:
// the in-memory index, the data part's length, and the table of file errors.

#include "recorddb/engine/data_file.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"

namespace rdb {

struct TRDBInternals {
  static const TIndexList &ItemList(const TRDB &db) { return *db.itemList_; }
  static const TIndexList &HiddenList(const TRDB &db) { return *db.hiddenList_; }
  // Bytes gathered in memory count as well as those in the file.
  static std::int64_t DataLength(const TRDB &db) { return db.dataFile_ ? db.dataFile_->Length() : -1; }
  // The file error a failing system call with this error number on path
  // raises, for a database named fileName.
  [[noreturn]] static void RaiseOsError(TRDB &db, const std::string &fileName, int error, const std::string &path) {
    db.fileName_ = fileName;
    db.RaiseOsError(error, path);
  }
};

}  // namespace rdb
