// The open-file check: any bytes as a database file.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/rdb_internals.h"
#include "recorddb/engine/temp_files.h"
#include "recorddb/fuzz/rdb_fuzz_checks.h"

namespace rdbfuzz {
namespace {

std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *dir = ::opendir(folder.c_str())) {
    while (const dirent *entry = ::readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

void Empty(const std::string &folder) {
  for (const auto &name : FilesIn(folder)) ::unlink((folder + "/" + name).c_str());
}

// One private folder for the database file and one for the engine's
// temporary files, made once per process and removed at its end.
struct Folders {
  std::string files = Make("rdb-fuzz-files-XXXXXX");
  std::string temps = Make("rdb-fuzz-temps-XXXXXX");
  ~Folders() {
    for (const auto &folder : {files, temps}) {
      Empty(folder);
      ::rmdir(folder.c_str());
    }
  }
  static std::string Make(const std::string &name) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / name).string();
    return !error && ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
};

std::string ReadAll(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the item keys stand in order and each is found where it stands.
bool ItemsFindable(const rdb::TIndexList &items) {
  for (std::int32_t i = 0; i < items.KeyCount(); ++i) {
    std::int32_t at = -1;
    if (i > 0 && items.Compare(items.KeyAt(i - 1), items.KeyAt(i)) > 0) return false;
    if (!items.SearchKey(items.KeyAt(i), at) || items.Compare(items.KeyAt(at), items.KeyAt(i)) != 0) return false;
  }
  return true;
}

// Opens the file and closes it again; an empty text when that worked.
std::string OpenAndClose(const std::string &path, bool &refused) {
  refused = false;
  rdb::TRDB db;
  db.OnDemandPassword = [](rdb::TRDB &, rdb::TPassword &password) { password = "pw"; };
  try {
    db.SetFileName(path);
  } catch (const rdb::ERDBError &) {
    refused = true;
    return db.FileName().empty() && !db.FileAssigned() ? std::string() : "a refused file stays bound";
  }
  if (!ItemsFindable(rdb::TRDBInternals::ItemList(db))) return "an item key cannot be found";
  db.SetFileName("");
  return {};
}

}  // namespace

std::string CheckOpenFile(const std::uint8_t *data, std::size_t size) {
  static const Folders folders;
  const std::string &files = folders.files;
  const std::string &temps = folders.temps;
  if (files.empty() || temps.empty()) return "no folder for the check";
  Empty(files);
  Empty(temps);
  rdb::TempDirectory() = temps;
  const std::string path = files + "/f.RDB";
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

  try {
    bool refused = false;
    std::string fault = OpenAndClose(path, refused);
    if (fault.empty() && !FilesIn(temps).empty()) fault = "temporary files left behind";
    if (fault.empty() && refused && ReadAll(path) != bytes) fault = "a refused file was changed";
    // What the engine wrote, it can read again.
    if (fault.empty() && !refused) {
      fault = OpenAndClose(path, refused);
      if (fault.empty() && refused) fault = "the written file cannot be opened again";
    }
    rdb::TempDirectory().clear();
    return fault;
  } catch (const std::exception &e) {
    rdb::TempDirectory().clear();
    return std::string("unexpected exception: ") + e.what();
  }
}

}  // namespace rdbfuzz
