#include "mainwindowlink.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <stdexcept>

#include "htmllite.h"
#include "mainwindow.h"

MainWindowLink::MainWindowLink(TOakhorn_FFA &window) : QObject(&window), window_(window) {}

QString MainWindowLink::appPath() const { return window_.AppPath; }

QIcon MainWindowLink::appIcon() const { return window_.windowIcon(); }

void MainWindowLink::showHelpPage(const QString &relativePath) {
  window_.TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::HelpPage);
  window_.Help1->LoadFromFile(window_.AppPath + relativePath);
  window_.raise();
  window_.activateWindow();
}

// The main window keeps the kind of its loaded database to itself; the
// windows that need these two are not built yet.
QString MainWindowLink::loadedDatabasePath() const {
  throw std::logic_error("The loaded database's path is not available to other windows");
}

void MainWindowLink::openCustomDatabase(const QString &) {
  throw std::logic_error("Other windows cannot open a custom database yet");
}

// Choosing "All Engines" loads it; when it is the choice already, its load
// runs again.
void MainWindowLink::loadAllEngines() {
  if (window_.RadioButton1->isChecked())
    window_.RadioButton1Click();
  else
    window_.RadioButton1->setChecked(true);
}

// The lamp is green while a run submits (its batch step included), yellow
// while it is paused.
bool MainWindowLink::submissionActive() const { return window_.SubInd->color() == TLamp::Green; }

// The site-definition editor's fields are the line edits of the "Engine
// Database" page.
QLineEdit *MainWindowLink::siteEditorEdit(const QString &objectName) const {
  return window_.TabbedNotebook1->widget(TOakhorn_FFA::DatabasePage)->findChild<QLineEdit *>(objectName);
}

QString MainWindowLink::siteEditorField(const QString &objectName) const {
  const QLineEdit *field = siteEditorEdit(objectName);
  return field ? field->text() : QString();
}

void MainWindowLink::setSiteEditorField(const QString &objectName, const QString &text) {
  if (QLineEdit *field = siteEditorEdit(objectName)) field->setText(text);
}
