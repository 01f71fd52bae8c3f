#include "mainwindowlink.h"

#include <QComboBox>
#include <QLineEdit>

#include "errors.h"
#include "mainwindow.h"

namespace {

[[noreturn]] void notOffered(const char *what) {
  throw AppError(QStringLiteral("The workbench does not offer %1 to other windows yet").arg(QLatin1String(what)));
}

}  // namespace

QString MainWindowLink::appPath() const { return window_.AppPath; }

QIcon MainWindowLink::appIcon() const { return window_.windowIcon(); }

void MainWindowLink::showHelpPage(const QString &) { notOffered("its help page"); }

QString MainWindowLink::loadedDatabasePath() const { notOffered("the loaded database"); }

void MainWindowLink::openCustomDatabase(const QString &) { notOffered("opening a database"); }

void MainWindowLink::loadAllEngines() { notOffered("loading all engines"); }

bool MainWindowLink::submissionActive() const { notOffered("the state of its run"); }

QString MainWindowLink::siteEditorField(const QString &objectName) const {
  if (const auto *edit = window_.findChild<QLineEdit *>(objectName)) return edit->text();
  if (const auto *box = window_.findChild<QComboBox *>(objectName)) return box->currentText();
  return {};
}

void MainWindowLink::setSiteEditorField(const QString &objectName, const QString &text) {
  if (auto *edit = window_.findChild<QLineEdit *>(objectName))
    edit->setText(text);
  else if (auto *box = window_.findChild<QComboBox *>(objectName))
    box->setCurrentText(text);
}
