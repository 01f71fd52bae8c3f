/*
 * Maps the database's current item to an ordered list of fields and back. FetchFields reads the
 * item through ReadItem into ItemStream and splits it with LoadFields. StoreFields joins the
 * fields into ItemStream and stores them under the key OnKey supplies. The navigation and
 * edit-state overrides run the base step first, then reload, store or empty the fields, so the
 * fields track the current item.
 */
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/rdb_errors.h"

#include "recorddb/engine/key_lists.h"

namespace rdb {
namespace {

void AppendLength(std::vector<std::uint8_t> &out, std::uint32_t n) {
  // Writes the lowest byte first: 300 becomes 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
}

}  // namespace

void TRDBItem::AddField(const std::string &name, std::uint8_t typeCode) {
  auto field = std::make_unique<TField>();
  field->Name = name;
  field->Info.TypeCode = typeCode;
  fields_.push_back(std::move(field));
}

TField &TRDBItem::Field(std::int32_t index) {
  if (index < 0 || index >= FieldCount()) throw ERDBOutOfBounds(kMsgListIndexOutOfBounds);
  return *fields_[static_cast<std::size_t>(index)];
}

void TRDBItem::ClearFields() {
  for (auto &field : fields_) field->Info.TheData.Clear();
}

void TRDBItem::LoadFields(const std::vector<std::uint8_t> &item) {
  // Lengths are checked against the bytes left before anything is copied,
  // and the fields change only once the whole item has been read.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t at = 0;
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    // Subtracting rather than adding cannot wrap, since at never passes item.size().
    if (item.size() - at < 4) throw EReadError();
    const std::size_t n = std::size_t{item[at]} | std::size_t{item[at + 1]} << 8 | std::size_t{item[at + 2]} << 16 |
                          std::size_t{item[at + 3]} << 24;
    at += 4;
    if (item.size() - at < n) throw EReadError();
    spans.emplace_back(at, n);
    at += n;
  }
  // This second pass runs only once every span has been checked, so a malformed item leaves the
  // fields untouched.
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    TMemoryStream &data = fields_[f]->Info.TheData;
    data.Clear();
    data.WriteBuffer(item.data() + spans[f].first, spans[f].second);
    data.SetPosition(0);
  }
}

void TRDBItem::FetchFields() {
  if (Count() == 0) return;
  ItemStream.Clear();
  ReadItem(ItemStream);
  // The bytes are copied out and the stream emptied before parsing, so ItemStream holds nothing
  // once the fields are loaded or LoadFields throws.
  const std::vector<std::uint8_t> item = ItemStream.Bytes();
  ItemStream.Clear();
  LoadFields(item);
}

void TRDBItem::StoreFields() {
  std::vector<std::uint8_t> item;
  for (auto &field : fields_) {
    const std::vector<std::uint8_t> &bytes = field->Info.TheData.Bytes();
    AppendLength(item, static_cast<std::uint32_t>(bytes.size()));
    item.insert(item.end(), bytes.begin(), bytes.end());
    // Each field is rewound so that whoever reads it next starts at its first byte.
    field->Info.TheData.SetPosition(0);
  }
  ItemStream.Clear();
  ItemStream.WriteBuffer(item.data(), item.size());
  ItemStream.SetPosition(0);
  if (!OnKey) throw ERDBKeyError();
  TKey key;
  OnKey(*this, key);
  key = StoredKey(key);
  // A hit makes that item current, which is the one ChangeItem replaces. Editing with a key that
  // is not present renames the current item instead.
  if (FindKey(key))
    ChangeItem(ItemStream);
  else if (!Inserting())
    RenameItem(ItemStream, key);
  else
    AddItem(ItemStream, key);
}

void TRDBItem::First() {
  if (!FileAssigned()) return;
  TRDB::First();
  FetchFields();
}

void TRDBItem::Last() {
  if (!FileAssigned()) return;
  TRDB::Last();
  FetchFields();
}

void TRDBItem::Next() {
  if (!FileAssigned()) return;
  TRDB::Next();
  FetchFields();
}

void TRDBItem::Prior() {
  if (!FileAssigned()) return;
  TRDB::Prior();
  FetchFields();
}

void TRDBItem::Refresh() {
  if (FileAssigned()) FetchFields();
}

void TRDBItem::DoInsert() {
  TRDB::DoInsert();
  ClearFields();
}

void TRDBItem::DoPost() {
  if (!FileAssigned() || !(Editing() || Inserting())) return;
  // The fields are stored before the base step runs.
  StoreFields();
  TRDB::DoPost();
}

void TRDBItem::DoCancel() {
  TRDB::DoCancel();
  if (FileAssigned()) FetchFields();
}

void TRDBItem::DoDelete() {
  if (!FileAssigned()) return;
  TRDB::DoDelete();
  // With no items left, FetchFields would do nothing, so the fields are emptied instead.
  if (Count() == 0)
    ClearFields();
  else
    FetchFields();
}

}  // namespace rdb
