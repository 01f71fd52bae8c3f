#include "windows.h"

#include <QPushButton>

#include "crawlerwindow.h"
#include "errors.h"
#include "errorsink.h"
#include "mainwindow.h"
#include "metacreator.h"
#include "settingswindow.h"
#include "sourceviewer.h"
#include "updatebox.h"
#include "workbenchlink.h"

namespace {

// What the other windows may ask of the main window. It lives as long as
// the main window, which goes last. Only what the meta tag creator asks is
// answered so far; the rest refuses until the main window offers it.
class MainWindowLink : public QObject, public WorkbenchLink {
 public:
  explicit MainWindowLink(TOakhorn_FFA *main) : QObject(main), main_(main) {}

  QString appPath() const override { return main_->AppPath; }
  QIcon appIcon() const override { return main_->windowIcon(); }

  void showHelpPage(const QString &) override { refuse(); }
  QString loadedDatabasePath() const override { refuse(); }
  void openCustomDatabase(const QString &) override { refuse(); }
  void loadAllEngines() override { refuse(); }
  bool submissionActive() const override { refuse(); }
  QString siteEditorField(const QString &) const override { refuse(); }
  void setSiteEditorField(const QString &, const QString &) override { refuse(); }

 private:
  [[noreturn]] static void refuse() { throw AppError(QStringLiteral("The workbench does not offer this yet")); }

  TOakhorn_FFA *main_;
};

}  // namespace

std::vector<std::unique_ptr<QWidget>> createWindows() {
  std::vector<std::unique_ptr<QWidget>> windows;
  auto main = std::make_unique<TOakhorn_FFA>();
  auto *link = new MainWindowLink(main.get());
  TOakhorn_FFA *mainWindow = main.get();
  windows.emplace_back(std::move(main));
  windows.emplace_back(std::make_unique<TFFA_Crawler>());
  windows.emplace_back(std::make_unique<TCustomQ>());
  windows.emplace_back(std::make_unique<TSource>());
  windows.emplace_back(std::make_unique<TUpdateBox>());
  auto creator = std::make_unique<TMeta_Creator>(*link);
  connectGuarded(mainWindow->Meta, &QPushButton::clicked, creator.get(), &TMeta_Creator::MetaClick);
  windows.emplace_back(std::move(creator));
  return windows;
}
