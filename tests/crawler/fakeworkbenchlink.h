#pragma once
// The workbench as the crawler's windows see it in tests: an application
// directory, a loaded database to refuse, and the help pages asked for.

#include <QStringList>

#include "workbenchlink.h"

class FakeLink : public WorkbenchLink {
 public:
  QString path;
  QString loaded;  // the workbench's loaded database
  QStringList helpPages;

  QString appPath() const override { return path; }
  QIcon appIcon() const override { return {}; }
  void showHelpPage(const QString &relativePath) override { helpPages << relativePath; }
  QString loadedDatabasePath() const override { return loaded; }
  void openCustomDatabase(const QString &) override {}
  void loadAllEngines() override {}
  bool submissionActive() const override { return false; }
  QString siteEditorField(const QString &) const override { return {}; }
  void setSiteEditorField(const QString &, const QString &) override {}
};
