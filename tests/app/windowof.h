#pragma once
// The program's windows for a test: createWindows() as a user meets it, and
// one of them found by its class.

#include <QWidget>

#include <memory>
#include <vector>

#include "app/windows.h"
#include "workbench/window/mainwindow.h"

template <typename W>
W *windowOf(const std::vector<std::unique_ptr<QWidget>> &windows) {
  for (const std::unique_ptr<QWidget> &window : windows)
    if (W *found = qobject_cast<W *>(window.get())) return found;
  return nullptr;
}

// The windows once start-up has put the site database in place, as it does
// when the main window has shown.
inline std::vector<std::unique_ptr<QWidget>> openWindows() {
  std::vector<std::unique_ptr<QWidget>> windows = createWindows();
  if (auto *main = windowOf<TOakhorn_FFA>(windows)) main->fillInSiteDatabase();
  return windows;
}
