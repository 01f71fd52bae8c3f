/*
 * Reads a data file whole, after making sure it is a regular file within a size cap, and checks
 * paths that a library will open itself. Each refusal is an AppError worded "<what> file "<path>".
 * <reason>"; a path that names nothing is not an error. readRegularFile checks the type and size
 * by path, then again on the open descriptor. It then reads to end of file into a buffer one byte
 * larger than the reported size, which grows only up to one byte past the cap.
 */
#include "platform/regularfile.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/errors.h"
#include "platform/pagesahead.h"

namespace {

[[noreturn]] void refuse(const char *what, const QString &path, const QString &reason) {
  throw AppError(QStringLiteral("%1 file \"%2\". %3").arg(QLatin1String(what), path, reason));
}

QString sizeText(qint64 bytes) {
  // Whole mebibytes are named in MB and anything else in bytes: 64 << 20 reads "64 MB", 1000 reads
  // "1000 bytes".
  return bytes % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(bytes >> 20) : QStringLiteral("%1 bytes").arg(bytes);
}

[[noreturn]] void tooLarge(const QString &path, qint64 maxBytes) {
  refuse("Cannot read", path, QStringLiteral("The file is larger than %1, the most read here").arg(sizeText(maxBytes)));
}

void checkRegular(const struct stat &st, qint64 maxBytes, const QString &path) {
  if (!S_ISREG(st.st_mode)) refuse("Cannot open", path, QStringLiteral("Not a regular file"));
  if (st.st_size > maxBytes) tooLarge(path, maxBytes);
}

}  // namespace

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes) {
  const QByteArray name = QFile::encodeName(path);
  // Looked at before it is opened, so a FIFO or device is never opened; the
  // open itself does not wait (O_NONBLOCK) should one be swapped in between.
  struct stat st;
  // A path that names nothing, including a link to nothing (stat follows links), is the one case
  // that returns without bytes.
  if (::stat(name.constData(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    refuse("Cannot open", path, systemErrorText(errno));
  }
  checkRegular(st, maxBytes, path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    refuse("Cannot open", path, systemErrorText(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Checked again on the descriptor, because the path may have been swapped for another kind of
  // file between the stat and the open.
  if (::fstat(fd, &st) != 0) refuse("Cannot open", path, systemErrorText(errno));
  checkRegular(st, maxBytes, path);

  // One byte past the cap tells a file that grew since.
  QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
  // The reported size plus one byte is mapped at once, since the whole buffer will be written by
  // the reads that follow.
  mapPagesAhead(bytes.data(), bytes.size());
  qsizetype got = 0;
  for (;;) {
    // A full buffer means the file holds more than fstat reported. It grows by doubling but never
    // past maxBytes + 1, so once that byte fills the file is over the cap. With size 100 and cap
    // 150, a file grown to 200 fills 101, then 151 bytes, and 151 > 150 refuses it.
    if (got == bytes.size()) {
      if (got > maxBytes) tooLarge(path, maxBytes);
      bytes.resize(std::min<qint64>(maxBytes + 1, qint64(bytes.size()) * 2));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
    if (n < 0) {
      // A read cut short by a signal is tried again.
      if (errno == EINTR) continue;
      refuse("Cannot read", path, systemErrorText(errno));
    }
    // Zero bytes means end of file, even before the buffer is full.
    if (n == 0) break;
    got += n;
  }
  // Drops the spare byte and any room the file did not fill.
  bytes.truncate(got);
  return bytes;
}

void checkRegularOrMissing(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st;
  // lstat looks at the path itself, so a link to nothing is told apart from no file at all.
  if (::lstat(name.constData(), &st) != 0) {
    if (errno == ENOENT) return;
    refuse("Cannot open", path, systemErrorText(errno));
  }
  // A link is followed to what it names. ENOENT there means the link dangles, and is refused
  // because the library could not create the file through it.
  if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0) {
    if (errno == ENOENT) refuse("Cannot open", path, QStringLiteral("It is a link to a file that does not exist"));
    refuse("Cannot open", path, systemErrorText(errno));
  }
  if (!S_ISREG(st.st_mode)) refuse("Cannot open", path, QStringLiteral("Not a regular file"));
}
