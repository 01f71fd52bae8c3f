#include "app/program.h"

#include <QApplication>

#include "app/windows.h"

int runProgram(int &argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvanti"));
  QApplication::setApplicationDisplayName(QStringLiteral("Corvanti"));
  // The main window ends the program when it closes, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
  Program program = startProgram();
  auto &windows = program.windows;
  if (windows.empty()) return 1;
  showMainWindow(windows.front().get());
  const int rc = QApplication::exec();
  // Later windows may refer to earlier ones while they go.
  while (!windows.empty()) windows.pop_back();
  return rc;
}
