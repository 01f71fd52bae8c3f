/*
 * Builds the program's windows and ties them together. The main window comes first, and each other
 * window is given it as its WorkbenchLink. Buttons on the main window's database and site-info
 * pages are wired to open the other windows. startProgram takes the directory lock before any
 * window exists, so a second copy never builds windows.
 */
#include "app/windows.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>

#include "app/applock.h"

#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "metatags/window/metacreator.h"
#include "platform/gui/errorsink.h"
#include "platform/gui/onscreen.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/siteinfopage.h"
#include "workbench/window/sourceviewer.h"
#include "workbench/window/updatebox.h"

// The main window is the other windows' WorkbenchLink; its page buttons open
// them.
std::vector<std::unique_ptr<QWidget>> createWindows() {
  std::vector<std::unique_ptr<QWidget>> windows;
  auto main = std::make_unique<TOakhorn_FFA>();
  TOakhorn_FFA &workbench = *main;
  WorkbenchLink &link = workbench;
  windows.emplace_back(std::move(main));

  auto crawler = std::make_unique<TFFA_Crawler>(link);
  // The main window learns about the crawler only through these closures. The QPointer makes each
  // answer false instead of touching a crawler that has already been destroyed.
  workbench.crawlerRunning = [window = QPointer<TFFA_Crawler>(crawler.get())] {
    return window && window->crawlerRun().running();
  };
  workbench.crawlerHasUnsavedSites = [window = QPointer<TFFA_Crawler>(crawler.get())] {
    return window && window->siteList().hasUnsavedSites();
  };
  // The settings window is made with the crawler, and the crawler is then given it, so each can
  // reach the other.
  auto settings = std::make_unique<TCustomQ>(link, *crawler);
  crawler->setSettingsLink(settings.get());
  connectGuarded(workbench.database->BitBtn2, &QPushButton::clicked, crawler.get(), &TFFA_Crawler::ShowFromWorkbench);
  windows.emplace_back(std::move(crawler));
  windows.emplace_back(std::move(settings));

  auto source = std::make_unique<TSource>(link);
  connectGuarded(workbench.database->VSource, &QPushButton::clicked, source.get(), &TSource::VSourceClick);
  windows.emplace_back(std::move(source));

  auto updateBox = std::make_unique<TUpdateBox>(link);
  QPushButton *updateButton = workbench.database->UpdateButton;
  connectGuarded(updateButton, &QPushButton::clicked, updateBox.get(), &TUpdateBox::UpdateButtonClick);
  // The update box, not the main window, decides when the update button can be pressed.
  QObject::connect(updateBox.get(), &TUpdateBox::updateButtonEnabled, updateButton, &QPushButton::setEnabled);
  windows.emplace_back(std::move(updateBox));

  auto creator = std::make_unique<TMeta_Creator>(link);
  connectGuarded(workbench.siteInfo->Meta, &QPushButton::clicked, creator.get(), &TMeta_Creator::MetaClick);
  windows.emplace_back(std::move(creator));
  return windows;
}

Program startProgram() {
  Program program;
  program.lock = lockApplicationDirectory(QDir::currentPath());
  // Without the lock the window list stays empty, which runProgram takes as failure and ends with
  // 1.
  if (program.lock) program.windows = createWindows();
  return program;
}

void showMainWindow(QWidget *main) { showOnScreen(main, main->size(), nullptr); }
