/*
 * Runs the program through runProgram with a benchmark's driver. The driver is kept in a static. A
 * Qt pre-routine queues it once the application object exists, so it runs only when the event loop
 * starts, after the windows are built, with the main window found among the top-level widgets.
 */
#include "bench/program/drivenprogram.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <utility>

#include "app/program.h"
#include "workbench/window/mainwindow.h"

namespace {

std::function<void(TOakhorn_FFA &)> &driver() {
  static std::function<void(TOakhorn_FFA &)> drive;
  return drive;
}

// Called as the application object is made, before the program makes its
// windows: the drive waits for the event loop.
void startDriving() {
  QTimer::singleShot(0, [] { driver()(programWindow<TOakhorn_FFA>()); });
}

}  // namespace

int runDrivenProgram(int &argc, char **argv, std::function<void(TOakhorn_FFA &main)> drive) {
  driver() = std::move(drive);
  qAddPreRoutine(startDriving);
  return runProgram(argc, argv);
}

void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton); }

bool waitFor(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // The condition is polled every 20 ms, so the wait ends up to 20 ms after done() starts to
    // hold; the final call reports the result.
    if (done() || waited.elapsed() > timeoutMs) loop.quit();
  });
  poll.start(20);
  loop.exec();
  return done();
}

void keepTemporaryFilesIn(QProcess &child, const QString &folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TMPDIR"), folder);
  child.setProcessEnvironment(environment);
}
