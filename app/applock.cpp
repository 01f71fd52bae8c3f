#include "app/applock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/gui/messages.h"

namespace {

// Close-on-exec, so a program started from this one does not keep the lock
// after this one has ended; non-blocking, so a FIFO in the file's place
// cannot hold the start.
int openLockFile(const QByteArray &path) {
  const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0644);
  // A lock file another user made, on a directory this one may not write:
  // a descriptor opened for reading takes the lock as well.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.constData(), O_RDONLY | flags);
  return fd;
}

}  // namespace

ApplicationLock::~ApplicationLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<ApplicationLock> lockApplicationDirectory(const QString &appPath) {
  const int fd = openLockFile(QFile::encodeName(appPath + QStringLiteral("/corvanti.lock")));
  if (fd < 0) return std::unique_ptr<ApplicationLock>(new ApplicationLock(-1));
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0 || errno != EWOULDBLOCK) return std::unique_ptr<ApplicationLock>(new ApplicationLock(fd));
  ::close(fd);
  messages::warning(QStringLiteral("Another copy of the program is already running in the folder \"%1\".\n"
                                   "Only one copy at a time can use a folder.")
                        .arg(appPath),
                    QStringLiteral("Corvanti"));
  return nullptr;
}
