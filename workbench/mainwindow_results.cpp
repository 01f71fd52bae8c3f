// The session reports: the lines the submission engine adds while a run goes,
// their saving at each session end, and browsing the reports folder on the
// "Submit Results" page.

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "errorsink.h"
#include "htmllite.h"
#include "mainwindow.h"
#include "messages.h"
#include "report.h"

void TOakhorn_FFA::reportLine(const QString &line) {
  if (GenReport->isChecked()) ReportLines << line;
}

void TOakhorn_FFA::reportHeader() {
  if (GenReport->isChecked()) ReportLines << report::header(windowTitle());
}

void TOakhorn_FFA::reportSessionLine(const QString &session, const QString &url) {
  reportLine(report::sessionLine(session, url));
}

void TOakhorn_FFA::reportRequestLine(int site, const QString &result) {
  if (!GenReport->isChecked()) return;
  const QListWidgetItem *entry = KeyList->item(site - 1);
  ReportLines << report::requestLine(QDateTime::currentDateTime(), entry ? entry->text() : QString(), result);
}

// A report that cannot be saved is told once; the session end goes on, and the
// next report starts afresh so the lost one's lines do not spill into it.
void TOakhorn_FFA::reportSessionEnd(const QString &session) {
  reportSaveFailed_ = false;
  if (!GenReport->isChecked()) return;
  ReportLines << report::footer(windowTitle());
  reportSaveFailed_ = !guard([&] { report::save(AppPath, session, ReportLines); });
  ReportLines.clear();
  reportHeader();
}

// The run's last report, unless its saving already failed and was told.
void TOakhorn_FFA::showLastReport(const QString &session) {
  if (!GenReport->isChecked() || reportSaveFailed_) return;
  Lite1->LoadFromFile(report::filePath(AppPath, session));
}

void TOakhorn_FFA::BackButtonClick(QObject *Sender) {
  if (reports->count() == 0) {
    messages::warning(QStringLiteral("There ar no Reports to open"), QStringLiteral("No Reports"));
    return;
  }
  if (reports->currentRow() < 0) reports->setCurrentRow(0);
  const int row = reports->currentRow();
  if (Sender == BackButton) {
    if (row > 0) reports->setCurrentRow(row - 1);
  } else if (row < reports->count() - 1) {
    reports->setCurrentRow(row + 1);
  }
  const QString name = reports->currentItem()->text();
  Label20->setText(name);
  Lite1->LoadFromFile(AppPath + QStringLiteral("/reports/") + name);
}
