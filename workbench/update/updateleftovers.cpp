#include "updateleftovers.h"

#include <QDir>
#include <QFile>

#include "atomicfile.h"
#include "databaseupdate.h"
#include "installjournal.h"

void clearUpdateLeftovers(const QString &appPath) {
  QString kept;  // a staging folder still holding files an undo could not put back
  if (const auto journal = InstallJournal::read(appPath)) {
    if (journal->installed)
      journal->finish(appPath);
    else if (!journal->undo(appPath))
      kept = journal->staging;
  } else {
    QFile::remove(appPath + InstallJournal::FileName);
  }
  sweepStaleTemporaryFiles(appPath);
  const QDir dir(appPath);
  for (const QString &name :
       dir.entryList({QStringLiteral(".update-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
    if (name != kept) QDir(dir.filePath(name)).removeRecursively();
  QFile::remove(appPath + DatabaseUpdate::ArchiveFile);
}
