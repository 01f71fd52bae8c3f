#pragma once
// List boxes of one line of text a row, over data that their owners hold: a
// model reads each row as the view draws it, so a list of a hundred thousand
// entries costs no item an entry, and the rows in view are all that is laid
// out. ListBox gives such views the calls and signals of a plain list box;
// RowsListBox is one whose owner says what its rows are and tells it of each
// change once it is made.

#include <QItemSelectionModel>
#include <QList>
#include <QListView>
#include <QString>

#include <functional>

class NameList;
class ListBoxRows;

class ListBox : public QListView {
  Q_OBJECT
 public:
  explicit ListBox(QWidget *parent = nullptr);

  int count() const;
  // The text of the row; empty outside the list.
  QString text(int row) const;
  // -1 when no row is current, or when none is selected.
  int currentRow() const;
  int selectedRow() const;
  // Every selected row, in ascending order.
  QList<int> selectedRows() const;
  // Makes the row current and selects it as the flags say, by default as the
  // only one; -1 leaves none.
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect);

 signals:
  // The selection changed, by the user or in code; blocking the list's
  // signals keeps them back.
  void itemSelectionChanged();
  void currentRowChanged(int row);

 protected:
  void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

class RowsListBox : public ListBox {
  Q_OBJECT
 public:
  using RowText = std::function<QString(int row)>;

  explicit RowsListBox(QWidget *parent = nullptr);

  // Shows `rows` rows anew, row r reading rowText(r) as it is drawn; no row
  // is selected or current then. rowText must answer for every row shown
  // until the next showRows.
  void showRows(int rows, RowText rowText);
  // The same for the names of a list that stays where it is until then.
  void showNames(const NameList &names);
  // The rows now number `rows`, the new ones at the end.
  void showAppended(int rows);
  void showRemoved(int row);

 private:
  ListBoxRows *model_;
};
