#pragma once

// The engine's temporary files and how one file replaces another.
//
// A temporary file is named prefix + tag + "-" + four hex digits + ".TMP":
// the prefix says what it holds ("RDB" data, "RIX" index, "RDT" an index
// being written, "RDD" a database being packed), the tag which database it
// belongs to. While its owner works with it the file is held open with an
// exclusive lock, so a file found unlocked was left by a process that died;
// opening a database sweeps those of its own.

#include <string>

#include "recorddb/engine/include/rdb.h"

namespace rdb {

// Whether TempDirectory names an existing folder. A trailing "/" is taken off
// the setting itself, except from the root "/".
bool TempDirValid();

// The folder temporary files go to: TempDirectory when valid, else the
// system's.
std::string TempFolder();

// Eight hex digits that stand for the database file's full name.
std::string TempTag(const std::string &databaseName);

// A newly created temporary file, held open and locked while this object
// lives. Destroying it (or Release) unlocks the file and leaves it on disk.
class TTempLock {
 public:
  TTempLock() = default;
  TTempLock(int handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  TTempLock(TTempLock &&other) noexcept;
  TTempLock &operator=(TTempLock &&other) noexcept;
  ~TTempLock() { Release(); }

  const std::string &Name() const { return name_; }
  // Deletes the file while still holding it, then unlocks.
  void Remove() noexcept;
  void Release() noexcept;

 private:
  int handle_ = -1;
  std::string name_;
};

// Creates a new empty file in folder, readable and writable by its owner
// only, named as above, and returns it locked. Raises EFileError when no
// file can be created.
TTempLock MakeTempFileName(const std::string &folder, const std::string &prefix, const std::string &tag);

// Creates the file empty, readable and writable by its owner only; refused
// when the name exists. Returns 0 or the system's error number.
int CreateTempFile(const std::string &name);

// The index file's name that goes with a data file's: "RIX" in place of the
// first three letters, in the same folder.
std::string IndexTempName(const std::string &dataTempName);

// Deletes the temporary files of the database tagged tag that no living
// owner holds: data, index and index-being-written files in tempFolder, the
// packed output in databaseFolder.
void SweepStaleTempFiles(const std::string &tempFolder, const std::string &databaseFolder, const std::string &tag);

// Puts source in place of target in one step (target keeps its permission
// bits); across file systems the bytes are copied next to the target first.
// Source is gone afterwards. Raises EFileError when that cannot be done, and
// then target is untouched.
void ReplaceFile(const std::string &source, const std::string &target);

}  // namespace rdb
