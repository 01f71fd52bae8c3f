// Edit states, deleting the current item, and the guard against calls from
// handlers in the middle of a long operation.

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/item_cache.h"
#include "recorddb/engine/rdb_errors.h"

namespace rdb {
namespace {

// Fires before, runs the operation, fires after; an exception from the
// operation skips the after event.
template <class Operation>
void Wrapped(TRDB &db, const TNotifyEvent &before, Operation operation, const TNotifyEvent &after) {
  if (before) before(db);
  operation();
  if (after) after(db);
}

}  // namespace

TRDB::LongOperation::LongOperation(TRDB &db) : db_(db) {
  db.CheckIdle();
  db.busy_ = true;
}

void TRDB::CheckIdle() const {
  if (busy_) throw ERDBBusy();
}

void TRDB::Insert() {
  CheckIdle();
  Wrapped(
      *this, BeforeInsert, [this] { DoInsert(); }, AfterInsert);
}

void TRDB::Edit() {
  CheckIdle();
  Wrapped(
      *this, BeforeEdit, [this] { DoEdit(); }, AfterEdit);
}

void TRDB::Post() {
  CheckIdle();
  Wrapped(
      *this, BeforePost, [this] { DoPost(); }, AfterPost);
}

void TRDB::Cancel() {
  CheckIdle();
  Wrapped(
      *this, BeforeCancel, [this] { DoCancel(); }, AfterCancel);
}

void TRDB::Delete() {
  CheckIdle();
  Wrapped(
      *this, BeforeDelete, [this] { DoDelete(); }, AfterDelete);
}

void TRDB::DoInsert() {
  inserting_ = true;
  UpdateNavState();
}

void TRDB::DoEdit() {
  editing_ = true;
  UpdateNavState();
}

void TRDB::LeaveEditStates() {
  editing_ = editing_ && autoEdit_;
  inserting_ = false;
}

void TRDB::DoPost() {
  LeaveEditStates();
  UpdateNavState();
}

void TRDB::DoCancel() {
  LeaveEditStates();
  UpdateNavState();
}

void TRDB::DoDelete() {
  if (!fileAssigned_) throw ERDBNoFile(kMsgNoFile);
  if (readOnly_) return ReadOnlyViolation();
  if (count_ == 0) return NoDataViolation();
  LeaveEditStates();
  cache_->RemoveFromCache(key_);
  itemList_->DeleteIndex(itemIndex_);
  if (itemIndex_ > 0) {
    GoToIndex(itemIndex_ - 1);
  } else {
    key_ = itemList_->KeyCount() > 0 ? itemList_->KeyAt(0) : TKey();
  }
  count_ = itemList_->KeyCount();
  modified_ = true;
  Notify(OnDeleted);
  UpdateNavState();
}

}  // namespace rdb
