// Leaving out, when a database file is written on close, the bytes of the
// data part that no entry of its index refers to any more. A change to an
// item that a saved index still refers to is appended, so a file that is
// saved after every change would otherwise keep every version of its items.

#include <map>
#include <utility>
#include <vector>

#include "recorddb/engine/bf_stream.h"
#include "recorddb/engine/data_file.h"
#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/temp_files.h"

namespace rdb {
namespace {

struct Record {
  std::string key;
  std::int32_t position = 0;
  std::int32_t size = 0;
  std::int32_t flags = 0;
};

// The records of an index part in their order; false when it does not read
// whole or refers outside the data part.
bool ReadRecords(const std::string &name, std::int64_t dataLength, std::vector<Record> &records) {
  TBFStream in(name, TFileMode::OpenRead, -1);
  std::int32_t count = 0;
  if (!in.ReadInteger(count) || count < 0) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    Record r;
    if (!in.ReadString(r.key) || !in.ReadInteger(r.position) || !in.ReadInteger(r.size) || !in.ReadInteger(r.flags))
      return false;
    if (r.position < 0 || r.size < 0 || std::int64_t{r.position} + r.size > dataLength) return false;
    records.push_back(std::move(r));
  }
  return true;
}

}  // namespace

bool TRDB::CompactParts(TTempLock &data, TTempLock &index, std::int64_t &dataLength) {
  std::vector<Record> records;
  if (!ReadRecords(indexTempName_, dataFile_->Length(), records)) return false;
  // Each stretch of bytes once, however many entries share it, in the order
  // of the data part; mapped to where it goes.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> moved;
  std::int64_t referenced = 0;
  for (const Record &r : records)
    if (moved.emplace(std::pair{r.position, r.size}, 0).second) referenced += r.size;
  if (referenced * 2 >= dataFile_->Length()) return false;

  TTempLock newData = MakeTempFileName(TempFolder(), "RDB", tag_);
  TTempLock newIndex = MakeTempFileName(TempFolder(), "RDT", tag_);
  try {
    TFileStream out(newData.Name(), TFileMode::OpenReadWrite);
    std::int64_t at = 0;
    for (auto &[stretch, position] : moved) {
      const std::vector<std::uint8_t> bytes = ReadData(TIndex{stretch.first, stretch.second, 0});
      out.WriteBuffer(bytes.data(), bytes.size());
      position = static_cast<std::int32_t>(at);
      at += stretch.second;
    }
    out.Close(true);
    TBFStream outIndex(newIndex.Name(), TFileMode::OpenReadWrite, 65536);
    outIndex.WriteInteger(static_cast<std::int32_t>(records.size()));
    for (const Record &r : records) {
      outIndex.WriteString(r.key);
      outIndex.WriteInteger(moved.at({r.position, r.size}));
      outIndex.WriteInteger(r.size);
      outIndex.WriteInteger(r.flags);
    }
    outIndex.FlushBuffer();
    outIndex.Close(true);
    dataLength = at;
  } catch (...) {
    // The file is then written whole, as without this.
    newData.Remove();
    newIndex.Remove();
    return false;
  }
  data = std::move(newData);
  index = std::move(newIndex);
  return true;
}

}  // namespace rdb
