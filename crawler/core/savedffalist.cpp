#include "crawler/core/savedffalist.h"

#include <QFile>

#include "platform/errors.h"
#include "sites/customdatabase.h"
#include "sites/linefile.h"

// The lines stay the file's bytes: a list of many sites costs little more
// than its file.
void SavedFfaList::load(const QString &fileName) {
  SiteDatabase read;
  read.assignFiles({readWholeFile(fileName)});
  lines_ = read;
}

void SavedFfaList::save(const QString &fileName) const {
  // Replacing goes through a rename, which a read-only file would not stop.
  const QFileDevice::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (QFile::exists(fileName) && !(QFile::permissions(fileName) & writable))
    throw AppError(QStringLiteral("Unable to write to ") + fileName);
  writeCustomDatabase(fileName, lines_.lines());
}

QString SavedFfaList::record(const QString &name) const {
  const qsizetype i = lines_.indexOfName(name);
  return i < 0 ? QString() : lines_.at(i).mid(name.size() + 1);
}
