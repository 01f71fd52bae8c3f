/*
 * Names, creates, locks, sweeps and replaces the engine's temporary files. A name carries a
 * three-letter prefix, a tag hashed from the database's full path and a random four-digit hex
 * number. MakeTempFileName creates the file exclusively and keeps an flock on it through a
 * TTempLock, while SweepStaleTempFiles deletes a tag's files whose lock it can take. ReplaceFile
 * renames one file over another, going through such a temporary copy beside the target when the
 * two lie on different file systems.
 */
#include "recorddb/engine/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <vector>

#include "recorddb/engine/file_stream.h"

namespace fs = std::filesystem;

namespace rdb {
namespace {

std::string FullPath(const std::string &name) {
  std::error_code error;
  const fs::path full = fs::absolute(name, error);
  // On failure the name comes back unchanged, so the result may still be relative.
  return error ? name : full.lexically_normal().string();
}

std::string SystemTempFolder() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

unsigned NextUniqueNumber() {
  // Seeded once per process; only the low 16 bits are kept, matching the four hex digits of a
  // name.
  static std::mt19937 generator{std::random_device{}()};
  return generator() & 0xFFFF;
}

void CopyWhole(const std::string &source, const std::string &target) {
  TFileStream in(source, TFileMode::OpenRead);
  TFileStream out(target, TFileMode::OpenReadWrite);
  std::vector<std::uint8_t> block(1 << 19);
  for (;;) {
    const std::size_t n = in.Read(block.data(), block.size());
    if (n == 0) break;
    out.WriteBuffer(block.data(), n);
  }
  // A size mismatch after the copy loop raises a stream error, so a short copy never reaches the
  // rename in ReplaceFile.
  if (in.Size() != out.Size()) throw EStreamError("Stream read error");
  out.Close(true);
}

std::vector<std::string> NamesIn(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *dir = ::opendir(folder.c_str())) {
    while (const dirent *entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

// Deletes the file when nobody holds its lock; partner goes with it.
void RemoveWhenUnlocked(const std::string &name, const std::string &partner) {
  const int handle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (handle < 0) return;
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
    if (!partner.empty()) ::unlink(partner.c_str());
    ::unlink(name.c_str());
  }
  ::close(handle);
}

}  // namespace

std::string &TempDirectory() {
  static std::string folder;
  return folder;
}

bool TempDirValid() {
  std::string &setting = TempDirectory();
  if (setting.empty()) return false;
  const std::string full = FullPath(setting);
  // full is computed before the slash is taken off, and "/" keeps its slash because its size is 1.
  if (setting.size() > 1 && setting.back() == '/') setting.pop_back();
  std::error_code error;
  return fs::is_directory(full, error);
}

std::string TempFolder() { return TempDirValid() ? FullPath(TempDirectory()) : SystemTempFolder(); }

std::string TempTag(const std::string &databaseName) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  // Hashing the normalised full path gives a relative and an absolute name of the same path the
  // same tag, printed as eight uppercase hex digits.
  for (const char c : FullPath(databaseName)) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08X", hash);
  return tag;
}

TTempLock::TTempLock(TTempLock &&other) noexcept : handle_(other.handle_), name_(std::move(other.name_)) {
  other.handle_ = -1;
}

TTempLock &TTempLock::operator=(TTempLock &&other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    name_ = std::move(other.name_);
    other.handle_ = -1;
  }
  return *this;
}

void TTempLock::Remove() noexcept {
  // Unlinking before closing keeps the lock held until the name is gone.
  if (handle_ >= 0) ::unlink(name_.c_str());
  Release();
}

void TTempLock::Release() noexcept {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

TTempLock MakeTempFileName(const std::string &folder, const std::string &prefix, const std::string &tag) {
  const unsigned start = NextUniqueNumber();
  // Up to 65536 names are tried, wrapping from the random start: from 0xFFFE the numbers go FFFE,
  // FFFF, 0000, 0001.
  for (unsigned k = 0; k < 0x10000; ++k) {
    char unique[8];
    std::snprintf(unique, sizeof unique, "%04X", (start + k) & 0xFFFF);
    const std::string name = (fs::path(folder) / (prefix + tag + "-" + unique + ".TMP")).string();
    const int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0) {
      // An existing file of that name sends the loop to the next number; any other failure is
      // raised at once.
      if (errno == EEXIST) continue;
      throw EFileError("Cannot create file %s", errno, name);
    }
    // A sweep may take a file between its creation and its lock; it then
    // deletes it, and the name is tried again.
    struct stat st;
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::fstat(handle, &st) == 0 && st.st_nlink > 0)
      return TTempLock(handle, name);
    ::close(handle);
  }
  throw EFileError("Cannot create file %s", EEXIST, folder);
}

int CreateTempFile(const std::string &name) {
  const int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // errno is returned rather than raised, so a caller can tell an existing name (EEXIST) from
  // other failures.
  if (handle < 0) return errno;
  ::close(handle);
  return 0;
}

std::string IndexTempName(const std::string &dataTempName) {
  const fs::path path(dataTempName);
  // Only the first three characters are replaced, so the name must start with a three-letter
  // prefix: RDB0123ABCD-0F3A.TMP becomes RIX0123ABCD-0F3A.TMP.
  return (path.parent_path() / ("RIX" + path.filename().string().substr(3))).string();
}

void SweepStaleTempFiles(const std::string &tempFolder, const std::string &databaseFolder, const std::string &tag) {
  const std::regex ours("(RDB|RIX|RDT)" + tag + "-[0-9A-F]{4}\\.TMP");
  for (const std::string &name : NamesIn(tempFolder)) {
    if (!std::regex_match(name, ours)) continue;
    const std::string path = (fs::path(tempFolder) / name).string();
    // An index file lives as long as its data file; a lone one is stale.
    if (name.compare(0, 3, "RIX") == 0) {
      const std::string data = (fs::path(tempFolder) / ("RDB" + name.substr(3))).string();
      if (::access(data.c_str(), F_OK) != 0) ::unlink(path.c_str());
    } else {
      // A data file takes its index file with it; files with the "RDT" prefix go alone.
      RemoveWhenUnlocked(path, name.compare(0, 3, "RDB") == 0 ? IndexTempName(path) : std::string());
    }
  }
  const std::regex packed("RDD" + tag + "-[0-9A-F]{4}\\.TMP");
  for (const std::string &name : NamesIn(databaseFolder))
    if (std::regex_match(name, packed)) RemoveWhenUnlocked((fs::path(databaseFolder) / name).string(), {});
}

void ReplaceFile(const std::string &source, const std::string &target) {
  struct stat st;
  // The target's permission bits are put on the source first, so the renamed file keeps them.
  if (::stat(target.c_str(), &st) == 0) ::chmod(source.c_str(), st.st_mode & 07777);
  if (::rename(source.c_str(), target.c_str()) == 0) return;
  // Only a cross-file-system rename (EXDEV) takes the copy route; any other failure leaves the
  // target untouched.
  if (errno != EXDEV) throw EFileError("Cannot create file %s", errno, target);

  // Another file system: a copy beside the target, then the same one-step rename.
  TTempLock copy = MakeTempFileName(fs::path(target).parent_path().string(), "RDD", TempTag(target));
  try {
    CopyWhole(source, copy.Name());
    if (::stat(source.c_str(), &st) == 0) ::chmod(copy.Name().c_str(), st.st_mode & 07777);
    if (::rename(copy.Name().c_str(), target.c_str()) != 0) throw EFileError("Cannot create file %s", errno, target);
  } catch (...) {
    copy.Remove();
    throw;
  }
  ::unlink(source.c_str());
}

}  // namespace rdb
