#pragma once
// The WorkbenchLink that app/ hands to the other windows, over the main
// window's public members and its controls found by object name. What the
// main window does not offer yet (help pages, the loaded database, the run's
// state) raises an error when asked for.

#include "workbenchlink.h"

class TOakhorn_FFA;

class MainWindowLink : public WorkbenchLink {
 public:
  explicit MainWindowLink(TOakhorn_FFA &window) : window_(window) {}

  QString appPath() const override;
  QIcon appIcon() const override;
  void showHelpPage(const QString &relativePath) override;
  QString loadedDatabasePath() const override;
  void openCustomDatabase(const QString &path) override;
  void loadAllEngines() override;
  bool submissionActive() const override;
  QString siteEditorField(const QString &objectName) const override;
  void setSiteEditorField(const QString &objectName, const QString &text) override;

 private:
  TOakhorn_FFA &window_;
};
