/*
 * Checks a stored entry name and writes the entry into a target folder through descriptors, so
 * that no symbolic link along the way is followed. Each folder is made with mkdirat and then
 * entered with openat, which refuses links and non-folders. An EntryFile keeps the last folder's
 * descriptor and a temporary file's descriptor from open through write to commit. commit renames
 * the temporary file onto the entry's name, and discard closes both descriptors, removes any
 * uncommitted temporary file and restores errno.
 */
#include "workbench/update/rar/entryfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Only the first part is checked, so "C:x" or "d:" is refused there.
bool isDriveName(const QString &part) { return part.size() >= 2 && part[1] == u':' && part[0].isLetter(); }

bool hasControlCharacter(const QString &name) {
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  return false;
}

int openFolder(int dir, const QByteArray &name) {
  return ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder `targetDir`/parts[0]/.../parts[count-1], each part made when it
// is missing and entered without following a link; -1 when that fails.
int enterFolders(const QString &targetDir, const QStringList &parts, qsizetype count) {
  // An empty target means the current directory.
  const QByteArray target = targetDir.isEmpty() ? QByteArray(".") : QFile::encodeName(targetDir);
  int dir = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (qsizetype i = 0; i < count && dir >= 0; ++i) {
    const QByteArray name = QFile::encodeName(parts[i]);
    // EEXIST is accepted so existing folders are reused; if the existing name is a file or a link,
    // openFolder fails and dir becomes -1, ending the loop.
    if (::mkdirat(dir, name.constData(), 0777) != 0 && errno != EEXIST) {
      ::close(dir);
      return -1;
    }
    const int next = openFolder(dir, name);
    ::close(dir);
    dir = next;
  }
  return dir;
}

}  // namespace

std::optional<QStringList> entryPathParts(const QString &name) {
  if (name.startsWith(u'/') || name.startsWith(u'\\') || hasControlCharacter(name)) return std::nullopt;
  QString slashed = name;
  slashed.replace(u'\\', u'/');
  QStringList parts;
  for (const QString &part : slashed.split(u'/')) {
    // ".." is refused before empty and "." parts are dropped, so "a/../b" is refused while
    // "a//./b" gives ["a", "b"].
    if (part == QLatin1String("..")) return std::nullopt;
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    parts << part;
  }
  if (parts.isEmpty() || isDriveName(parts.first())) return std::nullopt;
  return parts;
}

bool makeEntryFolders(const QString &targetDir, const QStringList &parts) {
  const int dir = enterFolders(targetDir, parts, parts.size());
  if (dir < 0) return false;
  ::close(dir);
  return true;
}

EntryFile::~EntryFile() { discard(); }

bool EntryFile::open(const QString &targetDir, const QStringList &parts) {
  discard();
  dir_ = enterFolders(targetDir, parts, parts.size() - 1);
  if (dir_ < 0) return false;
  name_ = QFile::encodeName(parts.last());
  // Only a name clash (EEXIST) tries another random base-36 name, up to 100 times; any other error
  // stops at once with errno set.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    tempName_ = "." + name_ + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    fd_ = ::openat(dir_, tempName_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  return fd_ >= 0;
}

bool EntryFile::write(const char *data, qsizetype size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size_t(size));
    // EINTR is retried, and a zero result counts as failure so the loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool EntryFile::commit() {
  // The bytes are synced before the rename, so the name never points at a partly written file; a
  // failed close also fails the commit.
  bool ok = ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && ::renameat(dir_, tempName_.constData(), dir_, name_.constData()) == 0;
  // Clearing the name keeps discard from unlinking the file that now bears the entry's name.
  if (ok) tempName_.clear();
  discard();
  return ok;
}

// The reason a write or the open failed outlives the clean-up.
void EntryFile::discard() {
  // close and unlinkat may overwrite errno, so the caller's reason is saved first.
  const int reason = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (dir_ >= 0) {
    if (!tempName_.isEmpty()) ::unlinkat(dir_, tempName_.constData(), 0);
    ::close(dir_);
  }
  dir_ = -1;
  tempName_.clear();
  errno = reason;
}
