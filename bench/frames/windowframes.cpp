/*
 * Helpers for benchmarks: waiting in a live Qt event loop for a window's next frame as seen by a
 * FrameWatch, and copying a folder tree.
 */
#include "bench/frames/windowframes.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "bench/frames/framewatch.h"

double waitForFrame(FrameWatch &watch, QWidget *window, double since) {
  QEventLoop loop;
  // The watch's thread must not drive the loop directly, so it posts a queued quit, and the loop
  // then checks the frames again.
  watch.setOnFrame([&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); });
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(10000);
  double at;
  while ((at = watch.windowFrame(std::uint32_t(window->winId()), since)) < 0 && deadline.isActive()) loop.exec();
  watch.setOnFrame({});
  if (at < 0) qFatal("no frame came");
  return at;
}

void copyFolder(const QString &from, const QString &to) {
  QDir().mkpath(to);
  for (const QFileInfo &info : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = to + u'/' + info.fileName();
    if (info.isDir())
      copyFolder(info.filePath(), target);
    else if (!QFile::copy(info.filePath(), target))
      qFatal("cannot copy %s", qPrintable(info.filePath()));
  }
}
