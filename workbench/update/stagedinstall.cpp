/*
 * Installs staged files in two phases around an InstallJournal. plan walks new/ in the staging
 * folder and records missing folders to create. It also records files to move, marking those that
 * replace something. The journal is written before anything outside the staging folder changes.
 * Then folders are made, replaced files moved to old/, new files renamed into place, and the
 * journal written again as installed. A failure before the first write calls finish; one after it
 * calls undo.
 */
#include "workbench/update/stagedinstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "workbench/update/installjournal.h"

namespace {

[[noreturn]] void fail(const QString &path, int error) {
  throw AppError(QStringLiteral("Unable to write to %1: %2").arg(path, systemErrorText(error)));
}

// The journal of moving every file under `staging`/new to the same place
// under `appPath`; raises when a folder stands where a file goes or the
// other way round.
InstallJournal plan(const QString &appPath, const QString &stagingName) {
  InstallJournal journal;
  journal.staging = stagingName;
  const QString root = journal.newFile(appPath, {});
  QStringList folders, files;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = it.next().mid(root.size());
    (it.fileInfo().isDir() ? folders : files) << relative;
  }
  // Parents sort before what they hold.
  folders.sort();
  files.sort();
  for (const QString &folder : folders) {
    const QFileInfo target(appPath + u'/' + folder);
    // An existing folder is reused and not recorded; only missing ones are created.
    if (!target.exists())
      journal.folders << folder;
    else if (!target.isDir())
      fail(target.filePath(), ENOTDIR);
  }
  for (const QString &file : files) {
    const QFileInfo target(appPath + u'/' + file);
    if (target.isDir()) fail(target.filePath(), EISDIR);
    // A symlink counts as replaced even when dangling, where exists() is false.
    journal.files << InstallJournal::File{file, target.exists() || target.isSymLink()};
  }
  return journal;
}

void move(const QString &from, const QString &to, const QString &reported) {
  // A single rename within the application directory; errno is read right after the call.
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) fail(reported, errno);
}

}  // namespace

bool installStagedFiles(const QString &appPath, const QString &stagingName, const std::function<void()> &stepDone) {
  const auto step = [&] {
    if (stepDone) stepDone();
  };
  InstallJournal journal;
  journal.staging = stagingName;
  // Until the journal is written nothing outside the staging folder has
  // changed.
  try {
    journal = plan(appPath, stagingName);
    if (journal.files.isEmpty()) {
      journal.finish(appPath);
      return false;
    }
    // old/ parent folders are made before the journal is written, so a later move cannot fail for
    // want of one.
    for (const InstallJournal::File &file : journal.files)
      if (file.replaces && !QDir().mkpath(QFileInfo(journal.oldFile(appPath, file.path)).path()))
        fail(journal.oldFile(appPath, file.path), errno);
    step();
    journal.write(appPath);
  } catch (...) {
    journal.finish(appPath);
    throw;
  }
  try {
    step();
    for (const QString &folder : journal.folders) {
      const QString target = appPath + u'/' + folder;
      // Plain mkdir suffices because sorted parents are created first.
      if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0) fail(target, errno);
      step();
    }
    for (const InstallJournal::File &file : journal.files) {
      const QString target = appPath + u'/' + file.path;
      if (file.replaces) {
        // The old file leaves first, so the rename never overwrites it and undo can put it back.
        move(target, journal.oldFile(appPath, file.path), target);
        step();
      }
      move(journal.newFile(appPath, file.path), target, target);
      step();
    }
    // From here an interrupted install is finished rather than undone.
    journal.installed = true;
    journal.write(appPath);
    step();
  } catch (...) {
    journal.undo(appPath);
    throw;
  }
  journal.finish(appPath);
  return true;
}
