#pragma once
// The lists of the loaded site database's names ("Engine List" on "Engine
// Database", the "Database viewer" on "Step2 Session"). Each shows the names
// through a model that reads them from the database as they are drawn and
// follows every change the state announces, entry for entry: a database of
// a hundred thousand sites costs no list item per site.

#include <QString>

#include "platform/gui/listbox.h"

class WorkbenchState;

class SiteNameList : public ListBox {
  Q_OBJECT
 public:
  explicit SiteNameList(const WorkbenchState &state, QWidget *parent = nullptr);

  // The first row whose name is exactly this one, -1 when none.
  int row(const QString &name) const;

 private:
  const WorkbenchState &state_;
};
