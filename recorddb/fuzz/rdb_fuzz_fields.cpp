// The fields check: any bytes as a data-bound item.

#include <algorithm>
#include <exception>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/fuzz/rdb_fuzz_checks.h"

namespace rdbfuzz {
namespace {

// Reaches the step of FetchFields that fills the fields from the item's bytes.
class FieldsProbe : public rdb::TRDBItem {
 public:
  // Each field starts out holding "old", so a refused load can be seen to have left it unchanged.
  explicit FieldsProbe(int fields) {
    for (int i = 0; i < fields; ++i) {
      AddField("f", 0);
      Field(i).Info.TheData.WriteBuffer("old", 3);
    }
  }
  using TRDBItem::LoadFields;
};

}  // namespace

std::string CheckFetchFields(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return {};
  // Zero to nine fields.
  const int count = data[0] % 10;
  const std::vector<std::uint8_t> item(data + 1, data + size);
  try {
    FieldsProbe probe(count);
    try {
      // The inner try sets a read error apart as a valid refusal; any other exception reaches the
      // outer catch and becomes a fault.
      probe.LoadFields(item);
    } catch (const rdb::EReadError &) {
      for (int i = 0; i < count; ++i)
        if (probe.Field(i).Info.TheData.Bytes() != std::vector<std::uint8_t>{'o', 'l', 'd'})
          return "a refused item changed a field";
      return {};
    }
    std::vector<std::uint8_t> stored;
    for (int i = 0; i < count; ++i) {
      const std::vector<std::uint8_t> &bytes = probe.Field(i).Info.TheData.Bytes();
      // Rebuilds each field's stored form: its length as four little-endian bytes, then its bytes;
      // two fields "ab" and "" give 02 00 00 00 'a' 'b' 00 00 00 00.
      for (int shift = 0; shift < 32; shift += 8) stored.push_back(std::uint8_t(bytes.size() >> shift));
      stored.insert(stored.end(), bytes.begin(), bytes.end());
      if (probe.Field(i).Info.TheData.Position() != 0) return "a field not rewound";
    }
    // The rebuilt form may be shorter than the item; bytes after it are not checked.
    if (stored.size() > item.size() || !std::equal(stored.begin(), stored.end(), item.begin()))
      return "the fields are not the start of the item";
    return {};
  } catch (const std::exception &e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

}  // namespace rdbfuzz
