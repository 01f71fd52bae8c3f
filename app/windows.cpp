#include "windows.h"

#include <QPushButton>

#include "crawlerwindow.h"
#include "errorsink.h"
#include "mainwindow.h"
#include "mainwindowlink.h"
#include "metacreator.h"
#include "settingswindow.h"
#include "sourceviewer.h"
#include "updatebox.h"

std::vector<std::unique_ptr<QWidget>> createWindows() {
  std::vector<std::unique_ptr<QWidget>> windows;
  auto main = std::make_unique<TOakhorn_FFA>();
  TOakhorn_FFA &workbench = *main;
  // The link lives exactly as long as the main window it reads, as its child.
  auto *link = new MainWindowLink(workbench);
  windows.emplace_back(std::move(main));
  auto crawler = std::make_unique<TFFA_Crawler>(*link);
  auto settings = std::make_unique<TCustomQ>(*link, *crawler);
  crawler->setSettingsLink(settings.get());
  if (auto *button = workbench.findChild<QPushButton *>(QStringLiteral("BitBtn2")))
    connectGuarded(button, &QPushButton::clicked, crawler.get(), &TFFA_Crawler::ShowFromWorkbench);
  windows.emplace_back(std::move(crawler));
  windows.emplace_back(std::move(settings));

  auto source = std::make_unique<TSource>(*link);
  if (auto *button = workbench.findChild<QPushButton *>(QStringLiteral("VSource")))
    connectGuarded(button, &QPushButton::clicked, source.get(), &TSource::VSourceClick);
  windows.emplace_back(std::move(source));

  auto updateBox = std::make_unique<TUpdateBox>(*link);
  if (auto *button = workbench.findChild<QPushButton *>(QStringLiteral("UpdateButton"))) {
    connectGuarded(button, &QPushButton::clicked, updateBox.get(), &TUpdateBox::UpdateButtonClick);
    QObject::connect(updateBox.get(), &TUpdateBox::updateButtonEnabled, button, &QPushButton::setEnabled);
  }
  windows.emplace_back(std::move(updateBox));

  auto creator = std::make_unique<TMeta_Creator>(*link);
  connectGuarded(workbench.Meta, &QPushButton::clicked, creator.get(), &TMeta_Creator::MetaClick);
  windows.emplace_back(std::move(creator));
  return windows;
}
