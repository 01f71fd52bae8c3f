/*
 * Builds the "Database Update" window, starts one DatabaseUpdate at a time from the workbench's
 * button, and mirrors the update's signals onto the status label, the progress bar and the Cancel
 * button. The workbench is reached only through WorkbenchLink. When the update reports it has
 * finished, updateFinished tells the outcome, hides the box and, on "Complete", offers to load the
 * new databases. Loading is refused while a submission is active.
 */
#include "workbench/window/updatebox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/errorsink.h"
#include "platform/gui/messages.h"
#include "platform/gui/onscreen.h"
#include "sites/programsettings.h"
#include "workbench/update/databaseupdate.h"
#include "workbench/workbenchlink.h"

TUpdateBox::TUpdateBox(WorkbenchLink &link, QWidget *parent) : QWidget(parent, Qt::Window), link_(link) {
  setObjectName(QStringLiteral("UpdateBox"));
  setWindowTitle(QStringLiteral("Database Update"));

  InfoLabel = new QLabel(QStringLiteral("Status:"));
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  UpdateBar1 = new QProgressBar;
  UpdateBar1->setObjectName(QStringLiteral("UpdateBar1"));
  UpdateBar1->setRange(0, 100);
  UpdateBar1->setValue(0);
  // The bar stays out of sight until extractingStarted shows it, and updateFinished hides it
  // again, so only the unpacking step shows progress.
  UpdateBar1->hide();
  UpdateAbort = new QPushButton(QStringLiteral("Cancel"));
  UpdateAbort->setObjectName(QStringLiteral("UpdateAbort"));
  UpdateAbort->setEnabled(false);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(InfoLabel);
  layout->addWidget(UpdateBar1);
  layout->addWidget(UpdateAbort, 0, Qt::AlignHCenter);

  Update = new DatabaseUpdate(link_.appPath(), this);
  connect(Update, &DatabaseUpdate::statusChanged, InfoLabel, &QLabel::setText);
  // One signal drives both controls, so the workbench's "DB Update" button and Cancel are always
  // in opposite states.
  connect(Update, &DatabaseUpdate::runningChanged, this, [this](bool running) {
    emit updateButtonEnabled(!running);
    UpdateAbort->setEnabled(running);
  });
  connect(Update, &DatabaseUpdate::extractingStarted, UpdateBar1, &QWidget::show);
  // Each new range restarts the bar from zero. For example, a maximum of 250 shows 0 of 250 until
  // barPositionChanged moves it.
  connect(Update, &DatabaseUpdate::barRangeChanged, this, [this](int maximum) {
    UpdateBar1->setRange(0, maximum);
    UpdateBar1->setValue(0);
  });
  connect(Update, &DatabaseUpdate::barPositionChanged, UpdateBar1, &QProgressBar::setValue);
  connectGuarded(Update, &DatabaseUpdate::finished, this, &TUpdateBox::updateFinished);
  connectGuarded(UpdateAbort, &QPushButton::clicked, this, &TUpdateBox::UpdateAbortClick);
  FormCreate();
}

void TUpdateBox::FormCreate() { setWindowIcon(link_.appIcon()); }

void TUpdateBox::UpdateButtonClick() {
  // A second click during an update returns without reopening or restarting the box.
  if (Update->running()) return;
  showOnScreen(this, QSize(360, 140), link_.mainWindow());
  // Raises, leaving the box shown, when the archive file cannot be created.
  Update->start(readProgramSettings(link_.appPath()).UpdateServer);
}

void TUpdateBox::updateFinished() {
  const DatabaseUpdate::Result &result = Update->result();
  switch (result.outcome) {
    case DatabaseUpdate::Outcome::Complete:
      if (messages::question(QStringLiteral("Update Complete.\n Do you wish to Load the updated database  ?"),
                             QStringLiteral("Update Complete")))
        loadUpdatedDatabases();
      break;
    case DatabaseUpdate::Outcome::Corrupted:
      messages::information(QStringLiteral("Archive is corrupted"), QGuiApplication::applicationDisplayName());
      break;
    case DatabaseUpdate::Outcome::NoUpdate:
      messages::warning(QStringLiteral("No Update Available at this time... Please try again later."),
                        QStringLiteral("No Update"));
      break;
    case DatabaseUpdate::Outcome::Cancelled:
    case DatabaseUpdate::Outcome::Failed:
      break;
  }
  // The bar and box are hidden before any stored error is rethrown, so the box is gone even when
  // updateFinished leaves by an exception.
  UpdateBar1->hide();
  hide();
  // Cancelled and Failed show no message here. An error kept in the result is raised only now,
  // after the outcome has been handled.
  if (result.error) std::rethrow_exception(result.error);
}

void TUpdateBox::UpdateAbortClick() { Update->cancel(); }

// The load replaces the database a running submission walks, so it waits
// until the run has ended or is paused.
void TUpdateBox::loadUpdatedDatabases() {
  if (link_.submissionActive()) {
    messages::warning(QStringLiteral("The updated database can not be loaded while a submission is running. "
                                     "Select \"All Engines\" when the submission has ended."),
                      QStringLiteral("Update Complete"));
    return;
  }
  link_.loadAllEngines();
}
