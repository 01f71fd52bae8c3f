#pragma once

// TRDBItem: the current item seen as a record of fields.
//
// The item's bytes are its fields in the order they were added, each a
// 32-bit little-endian length followed by that many bytes; no names, no
// count. A field's meaning is its position alone, so an item must be read
// with the fields it was written with.

#include <memory>

#include "rdb.h"

namespace rdb {

struct TFieldInfo {
  TMemoryStream TheData;
  // The kind of control the field belongs to; the panel that shows the
  // fields gives it, nothing here reads it.
  std::uint8_t TypeCode = 0;
};

struct TField {
  std::string Name;
  TFieldInfo Info;
};

// Supplies the key a Post stores under; it starts empty.
using TKeyEvent = std::function<void(TRDB& sender, TKey& key)>;

class TRDBItem : public TRDB {
 public:
  TRDBItem() = default;

  // Appends a field with no bytes. Names need not be unique.
  void AddField(const std::string& name, std::uint8_t typeCode);
  std::int32_t FieldCount() const { return static_cast<std::int32_t>(fields_.size()); }
  // ERDBOutOfBounds "The list index is out of bounds" outside 0 .. FieldCount-1.
  TField& Field(std::int32_t index);

  // Empties every field.
  virtual void ClearFields();
  // Loads the current item into the fields; nothing when there are no items.
  // An item too short for the fields, or a length beyond its bytes, empties
  // every field and raises EReadError "Stream read error" (outside the
  // ERDBError family); bytes after the last field are ignored. Errors of
  // ReadItem pass on.
  virtual void FetchFields();
  // Stores the fields as one item under the key OnKey supplies (cut like
  // every key): an existing key's item is changed (it becomes current first);
  // otherwise an insert adds the item and an edit renames the current item
  // (OnDeleted, OnAdded, OnNavigate). Without OnKey: ERDBKeyError "Cannot
  // store data unless an OnKey handler is assigned", nothing stored. Editing
  // on a database without items: WarnNoData, then the item is added; or
  // ERDBNoData "File %s is empty" and nothing stored. Errors of FindKey,
  // ChangeItem and AddItem pass on; after one the old item is intact.
  virtual void StoreFields();

  TKeyEvent OnKey;
  // Post, Cancel and Delete keep the Editing state while this is set.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  // Kept for the panel that formats values; nothing here uses them.
  std::string DateTimeFormatStr = "c";
  std::string RealFormatStr;

  // Navigation reloads the fields (when a file is open; otherwise nothing).
  void First() override;
  void Last() override;
  void Next() override;
  void Prior() override;
  void Refresh() override;

 protected:
  // Insert empties the fields; Post (while inserting or editing) stores them;
  // Cancel reloads them; Delete reloads the new current item, or empties the
  // fields when none is left.
  void DoInsert() override;
  void DoPost() override;
  void DoCancel() override;
  void DoDelete() override;

  // Fills the fields from an item's bytes, all or nothing.
  void LoadFields(const std::vector<std::uint8_t>& item);
  // Removes every field, for a caller that lays its fields out anew.
  void RemoveFields() { fields_.clear(); }

  // The joined item while it is fetched or stored.
  TMemoryStream ItemStream;

 private:
  std::vector<std::unique_ptr<TField>> fields_;
};

}  // namespace rdb
