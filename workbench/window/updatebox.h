#pragma once
// The update box: shows a database update's progress, lets the user cancel
// it while it downloads or unpacks, and asks whether to load the updated
// databases. The update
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
  // The workbench's "DB Update": starts one update; the box stays up until
  // it has ended.
  void UpdateButtonClick();
  // Cancels the download or the unpacking.
  void UpdateAbortClick();

 signals:
  // The workbench's "DB Update" button follows this: off while an update runs.
  void updateButtonEnabled(bool enabled);

 private:
  // The update has ended: its outcome is told and the box goes.
  void updateFinished();
  void loadUpdatedDatabases();

  WorkbenchLink &link_;
};
