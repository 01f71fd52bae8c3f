#include "temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "file_stream.h"
#include "rdb_errors.h"

namespace fs = std::filesystem;

namespace rdb {
namespace {

std::string FullPath(const std::string& name) {
  std::error_code error;
  const fs::path full = fs::absolute(name, error);
  return error ? name : full.lexically_normal().string();
}

std::string SystemTempFolder() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

unsigned NextUniqueNumber() {
  static std::mt19937 generator{std::random_device{}()};
  return generator() & 0xFFFF;
}

void CopyWhole(const std::string& source, const std::string& target) {
  TFileStream in(source, TFileMode::OpenRead);
  TFileStream out(target, TFileMode::OpenReadWrite);
  std::vector<std::uint8_t> block(1 << 19);
  for (;;) {
    const std::size_t n = in.Read(block.data(), block.size());
    if (n == 0) break;
    out.WriteBuffer(block.data(), n);
  }
  if (in.Size() != out.Size()) throw EStreamError("Stream read error");
  out.Close(true);
}

}  // namespace

std::string& TempDirectory() {
  static std::string folder;
  return folder;
}

bool TempDirValid() {
  std::string& setting = TempDirectory();
  if (setting.empty()) return false;
  const std::string full = FullPath(setting);
  if (setting.size() > 1 && setting.back() == '/') setting.pop_back();
  std::error_code error;
  return fs::is_directory(full, error);
}

std::string MakeTempFileName(const std::string& prefix) {
  return MakeTempFileNameIn(TempDirValid() ? FullPath(TempDirectory()) : SystemTempFolder(), prefix);
}

std::string MakeTempFileNameIn(const std::string& folder, const std::string& prefix) {
  const unsigned start = NextUniqueNumber();
  for (unsigned k = 0; k < 0x10000; ++k) {
    char unique[8];
    std::snprintf(unique, sizeof unique, "%04X", (start + k) & 0xFFFF);
    const std::string name = (fs::path(folder) / (prefix + unique + ".TMP")).string();
    const int error = CreateTempFile(name);
    if (error == 0) return name;
    if (error != EEXIST) {
      errno = error;
      return {};
    }
  }
  errno = EEXIST;
  return {};
}

int CreateTempFile(const std::string& name) {
  const int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (handle < 0) return errno;
  ::close(handle);
  return 0;
}

void ReplaceFile(const std::string& source, const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) ::chmod(source.c_str(), st.st_mode & 07777);
  if (::rename(source.c_str(), target.c_str()) == 0) return;
  if (errno != EXDEV) throw EFileError(FormatMessage("Cannot create file %s", target), errno);

  // Another file system: a copy beside the target, then the same one-step rename.
  const std::string copy = MakeTempFileNameIn(fs::path(target).parent_path().string(), "RDD");
  if (copy.empty()) throw EFileError(FormatMessage("Cannot create file %s", target), errno);
  try {
    CopyWhole(source, copy);
    if (::stat(source.c_str(), &st) == 0) ::chmod(copy.c_str(), st.st_mode & 07777);
    if (::rename(copy.c_str(), target.c_str()) != 0)
      throw EFileError(FormatMessage("Cannot create file %s", target), errno);
  } catch (...) {
    ::unlink(copy.c_str());
    throw;
  }
  ::unlink(source.c_str());
}

}  // namespace rdb
