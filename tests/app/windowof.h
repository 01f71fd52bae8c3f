#pragma once
// Finds one of the windows createWindows() made by its class.

#include <QWidget>

#include <memory>
#include <vector>

template <typename W>
W *windowOf(const std::vector<std::unique_ptr<QWidget>> &windows) {
  for (const std::unique_ptr<QWidget> &window : windows)
    if (W *found = qobject_cast<W *>(window.get())) return found;
  return nullptr;
}
