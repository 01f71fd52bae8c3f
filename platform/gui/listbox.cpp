/*
 * List boxes whose rows are read on demand. ListBoxRows stores only a row count and a callback
 * that gives each row's text. ListBox adds plain list-box calls and signals on top of QListView's
 * selection model. RowsListBox owns a ListBoxRows model, and its show calls turn the owner's
 * notices into model resets, inserts and removals, so the view learns of each change.
 */
#include "platform/gui/listbox.h"

#include <QAbstractListModel>

#include <algorithm>

#include "platform/namelist.h"

// The rows its list box was told of: between a change to the owner's data
// and the word of it, the view still sees the rows it knew.
class ListBoxRows : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The list has no child rows.
  int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex &index, int role) const override {
    // Other roles, and rows past the known count, yield an empty value; the text is asked for only
    // when a row is drawn.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
    return rowText_(index.row());
  }

  void reset(int rows, RowsListBox::RowText rowText) {
    beginResetModel();
    // Without a callback the list is empty whatever count is given, so data never calls an empty
    // function.
    rows_ = rowText ? rows : 0;
    rowText_ = std::move(rowText);
    endResetModel();
  }

  void appended(int rows) {
    // A count not above the known one is ignored. For example, with 5 known rows, appended(8)
    // inserts rows 5 to 7.
    if (rows <= rows_) return;
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  }

  void removed(int row) {
    // The row must be one the view knows, between 0 and rows_ - 1.
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
  }

 private:
  int rows_ = 0;
  RowsListBox::RowText rowText_;
};

ListBox::ListBox(QWidget *parent) : QListView(parent) {
  // Every row is one line of text: the view lays out the visible rows only.
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int ListBox::count() const { return model() ? model()->rowCount() : 0; }

QString ListBox::text(int row) const { return model() ? model()->index(row, 0).data().toString() : QString(); }

int ListBox::currentRow() const { return currentIndex().row(); }

int ListBox::selectedRow() const {
  const QList<int> rows = selectedRows();
  // With several rows selected, this is the lowest one.
  return rows.isEmpty() ? -1 : rows.first();
}

QList<int> ListBox::selectedRows() const {
  QList<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex &index : selectionModel()->selectedRows()) rows << index.row();
  // The rows are sorted so their order does not depend on how the selection was made.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ListBox::setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags) {
  // Row -1 gives an invalid index, which leaves no row current.
  selectionModel()->setCurrentIndex(model()->index(row, 0), flags);
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
  QListView::selectionChanged(selected, deselected);
  // The signal comes after the base update, so handlers see the new selection.
  emit itemSelectionChanged();
}

void ListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
  QListView::currentChanged(current, previous);
  emit currentRowChanged(current.row());
}

RowsListBox::RowsListBox(QWidget *parent) : ListBox(parent), model_(new ListBoxRows(this)) { setModel(model_); }

void RowsListBox::showRows(int rows, RowText rowText) { model_->reset(rows, std::move(rowText)); }

void RowsListBox::showNames(const NameList &names) {
  // The list is captured by reference, and rows past its current size read as empty.
  showRows(int(names.size()), [&names](int row) { return row < names.size() ? names.at(row) : QString(); });
}

void RowsListBox::showAppended(int rows) { model_->appended(rows); }

void RowsListBox::showRemoved(int row) { model_->removed(row); }
