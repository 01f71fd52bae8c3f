#pragma once
// The program's six windows, created once in this order and kept until the
// program ends. Closing the first one ends the program.

#include <memory>
#include <vector>

#include <QWidget>

#include "app/applock.h"

std::vector<std::unique_ptr<QWidget>> createWindows();

// The program on the current directory: its lock, then its windows. No
// windows when another program holds the directory (told in a box).
struct Program {
  std::unique_ptr<ApplicationLock> lock;  // declared first: it goes last
  std::vector<std::unique_ptr<QWidget>> windows;
};
Program startProgram();

// Shows the main window centred on the primary screen, at its own size as
// far as the screen allows.
void showMainWindow(QWidget *main);
