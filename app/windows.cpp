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
  auto *link = new MainWindowLink(*main);
  QPushButton *updateButton = main->findChild<QPushButton *>(QStringLiteral("UpdateButton"));
  windows.emplace_back(std::move(main));
  windows.emplace_back(std::make_unique<TFFA_Crawler>());
  windows.emplace_back(std::make_unique<TCustomQ>());
  windows.emplace_back(std::make_unique<TSource>());
  auto updateBox = std::make_unique<TUpdateBox>(*link);
  connectGuarded(updateButton, &QPushButton::clicked, updateBox.get(), &TUpdateBox::UpdateButtonClick);
  QObject::connect(updateBox.get(), &TUpdateBox::updateButtonEnabled, updateButton, &QPushButton::setEnabled);
  windows.emplace_back(std::move(updateBox));
  windows.emplace_back(std::make_unique<TMeta_Creator>());
  return windows;
}
