/*
 * Records an install as lines of text: the staging folder, the folders created, each file added or
 * replaced, and a final installed mark. write() saves it in one atomic step, and read() rebuilds
 * it, rejecting the whole journal on any unknown line or unsafe path. undo() reverses the files
 * newest first, putting kept originals back and deleting added files that have left staging. Only
 * then does it remove the created folders and call finish(), which deletes the staging folder and
 * the journal.
 */
#include "workbench/update/installjournal.h"

#include <QDir>
#include <QFile>

#include <unistd.h>
#include <cstdio>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "workbench/update/rar/entryfile.h"

const QString InstallJournal::FileName = QStringLiteral("/.install-journal");

namespace {

const QByteArray kStaging("staging "), kFolder("folder "), kReplace("replace "), kAdd("add "), kInstalled("installed");

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// A path of the journal must stay inside the application directory.
bool isInside(const QString &path) {
  // A path passes only if splitting and rejoining its parts gives the same text, so any form that
  // would normalise differently is refused.
  const auto parts = entryPathParts(path);
  return parts && parts->join(u'/') == path;
}

// The name needs text after the prefix and no slash, so it names a single folder directly under
// appPath.
bool isStagingName(const QString &name) {
  return name.startsWith(QLatin1String(".update-")) && !name.contains(u'/') && name != QLatin1String(".update-");
}

}  // namespace

QString InstallJournal::newFile(const QString &appPath, const QString &path) const {
  return appPath + u'/' + staging + QStringLiteral("/new/") + path;
}

QString InstallJournal::oldFile(const QString &appPath, const QString &path) const {
  return appPath + u'/' + staging + QStringLiteral("/old/") + path;
}

void InstallJournal::write(const QString &appPath) const {
  // Files keep their recorded order, which undo() walks backwards.
  QByteArray text = kStaging + encoded(staging) + '\n';
  for (const QString &folder : folders) text += kFolder + encoded(folder) + '\n';
  for (const File &file : files) text += (file.replaces ? kReplace : kAdd) + encoded(file.path) + '\n';
  if (installed) text += kInstalled + '\n';
  writeFileAtomically(appPath + FileName, text);
}

std::optional<InstallJournal> InstallJournal::read(const QString &appPath) {
  QFile file(appPath + FileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  InstallJournal journal;
  for (const QByteArray &line : file.readAll().split('\n')) {
    // value() takes the rest of the line after the prefix; for example "add data/x" gives
    // "data/x".
    const auto value = [&](const QByteArray &key) { return QFile::decodeName(line.mid(key.size())); };
    if (line.isEmpty()) continue;
    if (line == kInstalled)
      journal.installed = true;
    else if (line.startsWith(kStaging))
      journal.staging = value(kStaging);
    else if (line.startsWith(kFolder))
      journal.folders << value(kFolder);
    else if (line.startsWith(kReplace))
      journal.files << File{value(kReplace), true};
    else if (line.startsWith(kAdd))
      journal.files << File{value(kAdd), false};
    else
      return std::nullopt;
  }
  // A journal with no staging line has an empty name and is rejected here.
  if (!isStagingName(journal.staging)) return std::nullopt;
  for (const QString &folder : journal.folders)
    if (!isInside(folder)) return std::nullopt;
  for (const File &f : journal.files)
    if (!isInside(f.path)) return std::nullopt;
  return journal;
}

std::optional<QString> InstallJournal::undo(const QString &appPath) const {
  std::optional<QString> failure;
  for (auto file = files.crbegin(); file != files.crend(); ++file) {
    const QByteArray target = encoded(appPath + u'/' + file->path);
    if (file->replaces) {
      // A replaced file not kept yet was never moved.
      const QByteArray kept = encoded(oldFile(appPath, file->path));
      // The first failure is remembered but the loop goes on, so every other file is still
      // restored.
      if (::access(kept.constData(), F_OK) == 0 && std::rename(kept.constData(), target.constData()) != 0 && !failure)
        failure = appPath + u'/' + file->path + QStringLiteral(": ") + systemErrorText(errno);
    } else if (!QFile::exists(newFile(appPath, file->path))) {
      // The added file has left the staging folder, so the one in place is it.
      ::unlink(target.constData());
    }
  }
  // After any failure the folders, the staging folder and the journal are all kept, so undo() can
  // run again.
  if (failure) return failure;
  // Folders go in reverse, inner before outer; rmdir removes only empty ones.
  for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
    ::rmdir(encoded(appPath + u'/' + *folder).constData());
  finish(appPath);
  return std::nullopt;
}

void InstallJournal::finish(const QString &appPath) const {
  QDir(appPath + u'/' + staging).removeRecursively();
  QFile::remove(appPath + FileName);
}
