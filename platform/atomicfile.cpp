#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/errors.h"

namespace {

[[noreturn]] void fail(const QString &path, int error) {
  throw AppError(QStringLiteral("Unable to write to %1: %2").arg(path, systemErrorText(error)));
}

bool writeAll(int fd, const QByteArray &bytes) {
  const char *p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// The file a chain of symbolic links ends at (it need not exist); the path
// itself when it is no link. Renaming onto a link would replace the link.
QByteArray finalTarget(const QString &path) {
  QByteArray name = QFile::encodeName(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
    if (n < 0 || n >= target.size()) fail(path, n < 0 ? errno : ENAMETOOLONG);
    target.truncate(n);
    if (!target.startsWith('/')) {
      const qsizetype slash = name.lastIndexOf('/');
      target.prepend(slash < 0 ? QByteArray() : name.left(slash + 1));
    }
    name = target;
  }
  fail(path, ELOOP);
}

}  // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes, bool flush) {
  const QByteArray target = finalTarget(path);
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash);
  QByteArray pattern = folder + '/' + TemporaryFilePrefix + target.mid(slash + 1) + ".XXXXXX";

  // A file that already exists keeps its permission bits; a new one is 0644.
  mode_t mode = 0644;
  struct stat st;
  if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail(path, errno);

  int error = 0;
  if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || (flush && ::fsync(fd) != 0)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(pattern.constData(), target.constData()) != 0) error = errno;
  if (error != 0) {
    ::unlink(pattern.constData());
    fail(path, error);
  }
}

// The folder is read name by name: the session folder holds a file a
// session, and the few temporary names among a hundred thousand are found
// without making an object of every other one.
void sweepStaleTemporaryFiles(const QString &folder) {
  const QByteArray path = QFile::encodeName(folder);
  DIR *dir = ::opendir(path.constData());
  if (!dir) return;
  const std::time_t before =
      std::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(StaleTemporaryFileAge).count();
  const std::size_t prefixSize = sizeof TemporaryFilePrefix - 1;
  while (const dirent *entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, TemporaryFilePrefix, prefixSize) != 0) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_mtime < before)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}
