#include "windows.h"

#include "crawlerwindow.h"
#include "mainwindow.h"
#include "metacreator.h"
#include "settingswindow.h"
#include "sourceviewer.h"
#include "updatebox.h"

std::vector<std::unique_ptr<QWidget>> createWindows() {
  std::vector<std::unique_ptr<QWidget>> windows;
  windows.emplace_back(std::make_unique<TOakhorn_FFA>());
  windows.emplace_back(std::make_unique<TFFA_Crawler>());
  windows.emplace_back(std::make_unique<TCustomQ>());
  windows.emplace_back(std::make_unique<TSource>());
  windows.emplace_back(std::make_unique<TUpdateBox>());
  windows.emplace_back(std::make_unique<TMeta_Creator>());
  return windows;
}
