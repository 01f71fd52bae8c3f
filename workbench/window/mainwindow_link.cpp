// What the other windows may ask of the workbench.

#include <QLineEdit>

#include "workbench/formats/workbenchstate.h"
#include "workbench/submission/submissionrun.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/sessionpage.h"

QString TOakhorn_FFA::appPath() const { return state->AppPath; }

QIcon TOakhorn_FFA::appIcon() const { return windowIcon(); }

const QWidget *TOakhorn_FFA::mainWindow() const { return this; }

// The window is shown, raised and activated before the page switches, so a request from another
// window puts the help where the user can see it.
void TOakhorn_FFA::showHelpPage(const QString &relativePath) {
  show();
  raise();
  activateWindow();
  openHelpPage(relativePath);
}

// Only a plain (custom) database reports its path; a packed one gives an empty string.
QString TOakhorn_FFA::loadedDatabasePath() const {
  return state->loadedKind() == WorkbenchState::DatabaseKind::Plain ? state->loadedPath() : QString();
}

void TOakhorn_FFA::openCustomDatabase(const QString &path) { sessions->openCustomDatabase(path); }

// A failed load is told by the choice's own handler and leaves the page as
// it was.
void TOakhorn_FFA::loadAllEngines() {
  sessions->chooseAllEngines();
  // The check reads the state after the choice, so the editor refreshes only when the all-engines
  // set is what is loaded now.
  if (state->allEnginesLoaded()) database->showUpdatedDatabases();
}

bool TOakhorn_FFA::submissionActive() const { return submission->active(); }

// An unknown object name gives an empty string, the same as an empty field.
QString TOakhorn_FFA::siteEditorField(const QString &objectName) const {
  const QLineEdit *edit = database->editorField(objectName);
  return edit ? edit->text() : QString();
}

void TOakhorn_FFA::setSiteEditorField(const QString &objectName, const QString &text) {
  // A name with no editor field is ignored.
  if (QLineEdit *edit = database->editorField(objectName)) edit->setText(text);
}
