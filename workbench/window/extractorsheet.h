#pragma once
// Sheet "Auto Extractor" of the site-definition editor: the user types the
// URL of an FFA page and presses "Get"; the form found there lands in the
// editor and the form variable table, and the site can be added with one
// answer. The AutoExtractor does the work; the sheet hands it the URL with
// what the workbench knows, and shows what it reports. The editor is written
// only once the fetch has ended, whatever the user showed in it meanwhile.

#include <QStringList>
#include <QWidget>

#include "workbench/extractor/autoextractor.h"

class DatabasePage;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TLamp;
class WorkbenchState;

class AutoExtractorSheet : public QWidget {
  Q_OBJECT
 public:
  AutoExtractorSheet(const WorkbenchState &state, DatabasePage &editor, AutoExtractor &extractor,
                     QWidget *parent = nullptr);

  QLineEdit *Edit1 = nullptr;        // the page URL
  QPushButton *Startda = nullptr;    // "Get"
  QPushButton *Stopda = nullptr;     // "Abort"
  TLamp *Panel10 = nullptr;          // red while idle, lime while the page comes
  QTreeWidget *ListView1 = nullptr;  // the form variable table

  void StartdaClick();
  void StopdaClick();
  // Asks whether to add the analysed site; Yes presses the editor's "Add".
  void ConfirmAddSite();

  // The value column of the form variable table, drawn once all rows are in.
  void showFormVariables(const QStringList &values);

 signals:
  // The option texts of an analysed form, for the window's hidden mirror.
  void optionListAnalysed(const QStringList &options);
  // An extraction that reached the fetch is over: the batch list and the
  // engine count are read again.
  void extractionEnded();

 private:
  void buildSheet();
  void refused(const QString &text, const QString &caption);
  void siteExists(const QString &siteName, const QString &text, const QString &caption);
  void fetching();
  void analysed(AutoExtractor::Outcome outcome, const formanalyser::WorkbenchAnalysis &analysis);
  void failed(const formanalyser::WorkbenchAnalysis &partial, const QString &message);
  void showAnalysis(const formanalyser::WorkbenchAnalysis &analysis);
  void showIdle();
  QString methodRow() const;
  void emptyFormVariables();
  void refillFormVariables();

  const WorkbenchState &state_;
  DatabasePage &editor_;
  AutoExtractor &extractor_;
};
