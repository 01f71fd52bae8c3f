#pragma once
// The lists of the loaded site database's names ("Engine List" on "Engine
// Database", the "Database viewer" on "Step2 Session"). Each shows the names
// through a model that reads them from the database as they are drawn and
// follows every change the state announces, entry for entry: a database of
// a hundred thousand sites costs no list item per site.

#include <QListView>
#include <QString>

class WorkbenchState;

class SiteNameList : public QListView {
  Q_OBJECT
 public:
  explicit SiteNameList(const WorkbenchState &state, QWidget *parent = nullptr);

  int count() const;
  // The name at the row; empty outside the list.
  QString text(int row) const;
  // The first row whose name is exactly this one, -1 when none.
  int row(const QString &name) const;
  // -1 when no entry is current, or when none is selected.
  int currentRow() const;
  int selectedRow() const;
  // Makes the row current and the only one selected; -1 leaves none.
  void setCurrentRow(int row);

 private:
  const WorkbenchState &state_;
};
