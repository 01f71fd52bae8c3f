#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"

namespace {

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

}  // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes) {
  const QByteArray target = QFile::encodeName(path);
  const QFileInfo info(path);
  QByteArray pattern =
      QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";

  // A file that already exists keeps its permission bits; a new one is 0644.
  mode_t mode = 0644;
  struct stat st;
  if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw AppError(QStringLiteral("Unable to write to ") + path);

  bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(pattern.constData(), target.constData()) == 0;
  if (!ok) {
    ::unlink(pattern.constData());
    throw AppError(QStringLiteral("Unable to write to ") + path);
  }
}
