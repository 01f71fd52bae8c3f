#pragma once
// A workbench window opened in a throw-away application directory. Files the
// test lays out before open() are what start-up finds; boxes shown while the
// window lives are recorded by the answerer.

#include <QDir>
#include <QTest>

#include <memory>

#include "mainwindow.h"
#include "scriptedanswerer.h"
#include "tempappdir.h"

class WorkbenchWindow {
 public:
  WorkbenchWindow() : startDir_(QDir::currentPath()) {
    app.writeFile("help/help.htm", "<html><body>help</body></html>");
  }
  ~WorkbenchWindow() {
    window.reset();
    QDir::setCurrent(startDir_);
  }

  // Opens the window; start-up's complaints (no logo in the directory) are
  // dropped from the record.
  TOakhorn_FFA &open() {
    QDir::setCurrent(app.path());
    window = std::make_unique<TOakhorn_FFA>();
    answers.clear();
    return *window;
  }

  TempAppDir app;
  ScriptedAnswerer answers;
  std::unique_ptr<TOakhorn_FFA> window;

 private:
  QString startDir_;
};
