#pragma once

// The engine's temporary files and how one file replaces another.

#include <string>

namespace rdb {

// The folder for temporary files, one setting for the whole program; empty
// means the system's temporary folder.
std::string& TempDirectory();

// Whether TempDirectory names an existing folder. A trailing "/" is taken off
// the setting itself, except from the root "/".
bool TempDirValid();

// Creates a new empty file, readable and writable by its owner only, in the
// temporary folder (TempDirectory when valid, else the system's), named
// prefix + four hex digits + ".TMP", and returns its full name. Empty when no
// file could be created; errno then says why.
std::string MakeTempFileName(const std::string& prefix);
std::string MakeTempFileNameIn(const std::string& folder, const std::string& prefix);

// Creates the file empty, readable and writable by its owner only; refused
// when the name exists. Returns 0 or the system's error number.
int CreateTempFile(const std::string& name);

// Puts source in place of target in one step (target keeps its permission
// bits); across file systems the bytes are copied next to the target first.
// Source is gone afterwards. Raises EFileError when that cannot be done, and
// then target is untouched.
void ReplaceFile(const std::string& source, const std::string& target);

}  // namespace rdb
