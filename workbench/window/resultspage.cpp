/*
 * Shows saved submission reports in an HTML viewer with images off, and steps through them with
 * Back and Forward. A list sized too small to see holds the file names of the reports folder in
 * name order, and it is the browsing position. listReports refills it and keeps the selection by
 * name. showReport loads a given path and selects its name. The browse buttons move the current
 * row and load the file it names.
 */
#include "workbench/window/resultspage.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/errorsink.h"
#include "platform/gui/htmllite.h"
#include "platform/gui/messages.h"
#include "platform/regularfile.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/window/controls.h"

ResultsPage::ResultsPage(const WorkbenchState &state, QWidget *parent) : QWidget(parent), state_(state) {
  auto *layout = new QVBoxLayout(this);
  Lite1 = named<ThtmlLite>("Lite1");
  // Pages are capped at the same byte limit the data files are read with.
  Lite1->MaxPageBytes = MaxDatabaseFileBytes;
  Lite1->setViewImages(false);
  layout->addWidget(Lite1, 1);

  auto *row = new QHBoxLayout;
  BackButton = button("BackButton", QStringLiteral("Back"), QStringLiteral("Back"));
  FarwardButton = button("FarwardButton", QStringLiteral("Forward"));
  Label20 = named<QLabel>("Label20");
  ResHelp = button("ResHelp", QStringLiteral("Help"));
  // The file list only feeds the browse buttons; it is drawn too small to use.
  reports = named<QListWidget>("reports");
  reports->setFixedSize(4, 4);
  Memo2 = named<QPlainTextEdit>("Memo2");
  Memo2->setFixedSize(4, 4);
  row->addWidget(BackButton);
  row->addWidget(FarwardButton);
  row->addWidget(Label20, 1);
  row->addWidget(reports);
  row->addWidget(Memo2);
  row->addWidget(ResHelp);
  layout->addLayout(row);

  // Both buttons share one handler, which tells the direction by the button it is given.
  connectGuarded(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(BackButton); });
  connectGuarded(FarwardButton, &QPushButton::clicked, this, [this] { BackButtonClick(FarwardButton); });
  connectGuarded(ResHelp, &QPushButton::clicked, this, &ResultsPage::ResHelpClick);
}

void ResultsPage::listReports() {
  const QString folder = state_.AppPath + QStringLiteral("/reports/");
  QDir dir(folder);
  if (!dir.exists()) throw AppError(QStringLiteral("Cannot open folder \"%1\".").arg(folder));
  // The browse buttons go on from the report they showed last.
  const QString current = reports->currentItem() ? reports->currentItem()->text() : QString();
  reports->clear();
  reports->addItems(dir.entryList(QDir::Files, QDir::Name));
  // Reselecting by name keeps the place even when new files sort before it. A name no longer
  // present leaves no current item.
  selectReport(current);
}

void ResultsPage::showReport(const QString &path) {
  Lite1->LoadFromFile(path);
  const QString name = QFileInfo(path).fileName();
  // The label changes only when a listed file has the same name. A report without one still loads,
  // but the label stays as it was.
  if (selectReport(name)) Label20->setText(name);
}

bool ResultsPage::selectReport(const QString &name) {
  const QList<QListWidgetItem *> found = reports->findItems(name, Qt::MatchExactly);
  // An empty name never matches, so a list that had no selection stays without one.
  if (name.isEmpty() || found.isEmpty()) return false;
  reports->setCurrentItem(found.first());
  return true;
}

void ResultsPage::ResHelpClick() { emit helpRequested(QStringLiteral("/help/results.htm")); }

void ResultsPage::BackButtonClick(QObject *Sender) {
  if (reports->count() == 0) {
    messages::warning(QStringLiteral("There ar no Reports to open"), QStringLiteral("No Reports"));
    return;
  }
  // With no current row, browsing starts from the first report. Forward then shows the second, and
  // Back stays on the first.
  if (reports->currentRow() < 0) reports->setCurrentRow(0);
  const int row = reports->currentRow();
  if (Sender == BackButton) {
    if (row > 0) reports->setCurrentRow(row - 1);
  } else if (row < reports->count() - 1) {
    reports->setCurrentRow(row + 1);
  }
  const QString name = reports->currentItem()->text();
  Label20->setText(name);
  Lite1->LoadFromFile(state_.AppPath + QStringLiteral("/reports/") + name);
}
