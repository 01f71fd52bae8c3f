/*
 * Starts a private Xvfb server and an openbox window manager for tests that need real window
 * placement and frames. The constructor spawns Xvfb with a pipe through which Xvfb reports its
 * display number. It then points DISPLAY and the Qt platform at that display and spawns openbox,
 * keeping any failure as a message. ready() runs once the QGuiApplication exists: it checks that
 * Qt chose xcb and shows a probe window until it gets a frame. The destructor terminates and reaps
 * both processes, the window manager first.
 */
#include "tests/support/xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int kServerStartMs = 10000;
constexpr int kManagerStartMs = 10000;

// Starts the program with its output thrown away; `keepOpen` stays open in
// it, `closeInChild` is closed. -1 when it cannot be started.
pid_t spawn(const std::vector<std::string> &args, int keepOpen = -1, int closeInChild = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end of the pipe is closed in the child, so only the parent reads the display number.
  if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    if (fd != keepOpen) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
  std::vector<char *> argv;
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void end(pid_t &pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// The display number Xvfb writes once it takes connections.
QString readDisplayNumber(int fd) {
  QString number;
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    // Each character gets up to ten seconds. A timeout or a poll error returns an empty number,
    // which the constructor reports as a failed start.
    if (::poll(&wait, 1, kServerStartMs) <= 0) return {};
    char c = 0;
    if (::read(fd, &c, 1) != 1) return {};
    if (c == '\n') return number;
    number += QLatin1Char(c);
  }
}

// A frame drawn by the window manager puts the outer top above the client area's top, so a smaller
// frame top means the window was decorated.
bool framed(const QWidget *window) { return window->frameGeometry().top() < window->geometry().top(); }

}  // namespace

XSession::XSession(QSize screen) {
  int fds[2];
  if (::pipe(fds) != 0) {
    failure_ = QStringLiteral("no pipe for Xvfb's display number");
    return;
  }
  const std::string size = std::to_string(screen.width()) + 'x' + std::to_string(screen.height()) + "x24";
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp", "-noreset"},
                  fds[1], fds[0]);
  ::close(fds[1]);
  const QString number = server_ > 0 ? readDisplayNumber(fds[0]) : QString();
  ::close(fds[0]);
  if (number.isEmpty()) {
    failure_ = server_ > 0 ? QStringLiteral("Xvfb did not start") : QStringLiteral("Xvfb is not installed");
    end(server_);
    return;
  }
  ::setenv("DISPLAY", qPrintable(QLatin1Char(':') + number), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  manager_ = spawn({"openbox", "--sm-disable"});
  if (manager_ <= 0) failure_ = QStringLiteral("openbox is not installed");
}

XSession::~XSession() {
  end(manager_);
  end(server_);
}

QString XSession::ready() {
  if (!failure_.isEmpty()) return failure_;
  if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
    return failure_ = QStringLiteral("the application did not connect to Xvfb");
  // A window mapped before the window manager has taken over the screen
  // may stay without a frame: the probe is shown again until it gets one.
  QWidget probe;
  probe.resize(200, 100);
  bool ok = false;
  // There are ten tries of one second each. The probe is hidden between tries so that a window
  // manager that starts late gets a fresh map to frame.
  for (int tries = 0; tries < kManagerStartMs / 1000 && !ok; ++tries) {
    probe.show();
    ok = QTest::qWaitFor([&probe] { return framed(&probe); }, 1000);
    probe.hide();
  }
  if (!ok) failure_ = QStringLiteral("openbox did not frame a window");
  return failure_;
}
