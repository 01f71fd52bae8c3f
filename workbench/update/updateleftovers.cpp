#include "workbench/update/updateleftovers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "workbench/update/databaseupdate.h"
#include "workbench/update/installjournal.h"

namespace {

// The files a staging folder keeps for an install that replaced them, as
// paths under the application directory.
QStringList replacedFiles(const QString &staging) {
  const QString root = staging + QStringLiteral("/old/");
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(root.size());
  files.sort();
  return files;
}

// The staging folders, each with the replaced files it keeps.
QString keptPlaces(const QString &appPath, const QStringList &stagings) {
  QStringList places;
  for (const QString &name : stagings) {
    const QString folder = appPath + u'/' + name;
    const QStringList files = replacedFiles(folder);
    places << (files.isEmpty() ? folder : folder + QStringLiteral(" (") + files.join(QStringLiteral(", ")) + u')');
  }
  return places.join(QStringLiteral(", "));
}

}  // namespace

void clearUpdateLeftovers(const QString &appPath) {
  const QDir dir(appPath);
  const QStringList stagings =
      dir.entryList({QStringLiteral(".update-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
  const QFileInfo journalFile(appPath + InstallJournal::FileName);
  QStringList kept;  // staging folders that may hold the only copies of replaced files
  QString failure;
  if (const auto journal = InstallJournal::read(appPath)) {
    if (journal->installed) {
      journal->finish(appPath);
    } else if (const auto undoFailure = journal->undo(appPath)) {
      failure = *undoFailure;
      kept << journal->staging;
    }
  } else if (journalFile.exists() || journalFile.isSymLink()) {
    // Without the journal no one can tell which staging folder holds the
    // replaced files, nor where each goes back: all of them stay, and so does
    // the journal, for a start that can read it.
    if (stagings.isEmpty())
      QFile::remove(journalFile.filePath());
    else
      failure = QStringLiteral("its journal %1 cannot be read").arg(journalFile.filePath());
    kept = stagings;
  }
  sweepStaleTemporaryFiles(appPath);
  for (const QString &name : stagings)
    if (!kept.contains(name)) QDir(dir.filePath(name)).removeRecursively();
  QFile::remove(appPath + DatabaseUpdate::ArchiveFile);
  if (!failure.isEmpty())
    throw AppError(QStringLiteral("A database update was cut short and could not be undone: %1. The files it "
                                  "replaced are kept in %2, and the next start tries again.")
                       .arg(failure, keptPlaces(appPath, kept)));
}
