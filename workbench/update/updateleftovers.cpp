#include "workbench/update/updateleftovers.h"

#include <QDir>
#include <QFile>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "workbench/update/databaseupdate.h"
#include "workbench/update/installjournal.h"

void clearUpdateLeftovers(const QString &appPath) {
  QString kept;  // a staging folder still holding files an undo could not put back
  std::optional<QString> failure;
  if (const auto journal = InstallJournal::read(appPath)) {
    if (journal->installed)
      journal->finish(appPath);
    else if ((failure = journal->undo(appPath)))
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
  if (failure)
    throw AppError(QStringLiteral("A database update was cut short and could not be undone: %1. The files it "
                                  "replaced are kept in %2, and the next start tries again.")
                       .arg(*failure, appPath + u'/' + kept));
}
