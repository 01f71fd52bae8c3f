/*
 * Takes an exclusive, non-blocking flock on the application directory through a read-only
 * descriptor, and hands that descriptor to an ApplicationLock, which closes it, and with it the
 * lock, when it is destroyed. Each failure closes what it opened, warns in a box under one caption
 * and yields nullptr. A lock already held elsewhere (EWOULDBLOCK) gets its own message; any other
 * error gets its system text.
 */
#include "app/applock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/gui/messages.h"

namespace {

const QString kCaption = QStringLiteral("Corvanti");

// Close-on-exec, so a program started from this one does not keep the lock
// after this one has ended.
int openDirectory(const QByteArray &path) {
  int fd;
  do {
    fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::unique_ptr<ApplicationLock> refuseUnlocked(const QString &appPath, int error) {
  messages::warning(QStringLiteral("The folder \"%1\" cannot be locked against a second copy of the program: %2.\n"
                                   "The program does not start.")
                        .arg(appPath, systemErrorText(error)),
                    kCaption);
  return nullptr;
}

}  // namespace

ApplicationLock::~ApplicationLock() { ::close(fd_); }

std::unique_ptr<ApplicationLock> lockApplicationDirectory(const QString &appPath) {
  const int fd = openDirectory(QFile::encodeName(appPath));
  // errno is read here, straight after open fails, before building the warning can change it.
  if (fd < 0) return refuseUnlocked(appPath, errno);
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return std::unique_ptr<ApplicationLock>(new ApplicationLock(fd));
  // errno is saved before close, which may overwrite it.
  const int error = errno;
  ::close(fd);
  if (error != EWOULDBLOCK) return refuseUnlocked(appPath, error);
  messages::warning(QStringLiteral("Another copy of the program is already running in the folder \"%1\".\n"
                                   "Only one copy at a time can use a folder.")
                        .arg(appPath),
                    kCaption);
  return nullptr;
}
