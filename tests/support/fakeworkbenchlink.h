#pragma once
// The workbench as the other windows see it in their tests: an application
// directory, an icon, a loaded database, a run that may be going and the
// site-definition editor as a map of fields. It records what a window asks
// of it: the help pages shown, the databases opened, the loads of "All
// Engines" and the editor fields written.

#include <QIcon>
#include <QMap>
#include <QStringList>

#include "workbench/workbenchlink.h"

class FakeWorkbenchLink : public WorkbenchLink {
 public:
  QString path;
  QIcon icon;
  QString loaded;       // the workbench's loaded database
  bool active = false;  // a submission run is going
  QMap<QString, QString> fields;

  QStringList helpPages;
  QStringList openedDatabases;
  int allEnginesLoads = 0;
  QStringList written;  // editor fields, in the order written

  QString appPath() const override { return path; }
  QIcon appIcon() const override { return icon; }
  const QWidget *mainWindow() const override { return nullptr; }
  void showHelpPage(const QString &relativePath) override { helpPages << relativePath; }
  QString loadedDatabasePath() const override { return loaded; }
  void openCustomDatabase(const QString &file) override { openedDatabases << file; }
  void loadAllEngines() override { ++allEnginesLoads; }
  bool submissionActive() const override { return active; }
  QString siteEditorField(const QString &objectName) const override { return fields.value(objectName); }
  void setSiteEditorField(const QString &objectName, const QString &text) override {
    written << objectName;
    fields[objectName] = text;
  }
};
