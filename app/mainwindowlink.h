#pragma once
// The workbench as the other windows see it, over the main window's public
// controls and members.

#include <QObject>

#include "workbenchlink.h"

class QLineEdit;
class TOakhorn_FFA;

class MainWindowLink : public QObject, public WorkbenchLink {
  Q_OBJECT
 public:
  // Lives as long as the main window, as its child.
  explicit MainWindowLink(TOakhorn_FFA &window);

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
  QLineEdit *siteEditorEdit(const QString &objectName) const;

  TOakhorn_FFA &window_;
};
