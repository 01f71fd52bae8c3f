#pragma once
// The program run from its own main function (app/program.h) in the current
// directory, with a benchmark's hands on it: `drive` is called once the
// program's event loop has started, its windows made and the main window
// shown, and does what a user does. It ends the process when it is done;
// the program's windows need not go one by one.

#include <QApplication>
#include <QWidget>

class QProcess;

#include <functional>

class TOakhorn_FFA;

int runDrivenProgram(int &argc, char **argv, std::function<void(TOakhorn_FFA &main)> drive);

// A process that runs a driven program ends at once, leaving what it made in
// the temporary folder (its copy of the application folder, the record
// engine's working files). Started after this call, its temporary folder
// is `folder`, which the caller removes once it has ended.
void keepTemporaryFilesIn(QProcess &child, const QString &folder);

// Clicks a control as a user does, with the mouse over its middle.
void click(QWidget *control);

// Runs the event loop until done() holds, at most timeoutMs; whether it
// holds.
bool waitFor(const std::function<bool()> &done, int timeoutMs);

// The program's window of class W.
template <typename W>
W &programWindow() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (W *found = qobject_cast<W *>(window)) return *found;
  qFatal("the program has no such window");
}
