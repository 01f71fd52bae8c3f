#pragma once
// An X server of the test's own (Xvfb on a display number it picks itself)
// with a window manager (openbox) on it, for tests of what a window manager
// does to windows: where it puts them, the frames it draws around them.
// Made before the QApplication, which then connects to it; the server and
// the window manager end with the object.

#include <QSize>
#include <QString>

#include <sys/types.h>

class XSession {
 public:
  explicit XSession(QSize screen);
  ~XSession();
  XSession(const XSession &) = delete;
  XSession &operator=(const XSession &) = delete;

  // Once the QApplication exists: waits until the window manager frames a
  // window. Empty when it does; else what failed, for the message of a
  // skipped test.
  QString ready();

 private:
  pid_t server_ = -1;
  pid_t manager_ = -1;
  QString failure_;
};
