#pragma once
// The update box: shows a database update's progress, lets the user cancel
// its download and asks whether to load the updated databases. The update
// itself is DatabaseUpdate; the workbench is reached through WorkbenchLink.

#include <QWidget>

class DatabaseUpdate;
class QLabel;
class QProgressBar;
class QPushButton;
class WorkbenchLink;

class TUpdateBox : public QWidget {
  Q_OBJECT
 public:
  explicit TUpdateBox(WorkbenchLink &link, QWidget *parent = nullptr);

  QLabel *InfoLabel = nullptr;
  QPushButton *UpdateAbort = nullptr;  // "Cancel"
  QProgressBar *UpdateBar1 = nullptr;

  DatabaseUpdate *Update = nullptr;

  void FormCreate();
  // The workbench's "DB Update": runs one update.
  void UpdateButtonClick();
  void UpdateAbortClick();

 signals:
  // The workbench's "DB Update" button follows this: off while downloading.
  void updateButtonEnabled(bool enabled);

 private:
  void loadUpdatedDatabases();

  WorkbenchLink &link_;
};
