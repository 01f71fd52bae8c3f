#pragma once
// Page "Submit Results": the reports of the submitted sessions, browsed one
// at a time.

#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class ThtmlLite;
class WorkbenchState;

class ResultsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ResultsPage(const WorkbenchState &state, QWidget *parent = nullptr);

  ThtmlLite *Lite1 = nullptr;
  QListWidget *reports = nullptr;  // files of the reports folder
  QPushButton *BackButton = nullptr;
  QPushButton *FarwardButton = nullptr;
  QLabel *Label20 = nullptr;
  QPushButton *ResHelp = nullptr;
  QPlainTextEdit *Memo2 = nullptr;  // scratch for the form analyser

  // Lists the files of the reports folder; AppError when it is missing.
  void listReports();
  // Shows a report the run has just saved, and selects it for browsing.
  void showReport(const QString &path);

  void BackButtonClick(QObject *Sender);
  void ResHelpClick();

 signals:
  void helpRequested(const QString &relativePath);

 private:
  // Makes the listed report of this name the current one; false when none.
  bool selectReport(const QString &name);

  const WorkbenchState &state_;
};
