#include "sites/sessionstore.h"

#include <QFile>

#include "platform/inifile.h"
#include "sites/sessionname.h"
#include "sites/sessionrecord.h"

SessionStore::SessionStore(const QString &appPath) : appPath_(appPath), index_(indexPath(appPath)) {}

QString SessionStore::indexPath(const QString &appPath) { return appPath + QStringLiteral("/data/session/session.mvd"); }

bool SessionStore::save(const SessionRecord &record) {
  TIniFile file = SessionRecord::openFile(appPath_, record.name);
  record.write(file);
  if (index_.contains(record.name)) return false;
  index_.append(record.name);
  return true;
}

void SessionStore::removeAt(qsizetype row) {
  const QString name = index_.names().at(row);
  index_.removeAt(row);
  // A name from a hand-edited index could point outside the session folder.
  if (isUsableSessionFileName(name)) QFile::remove(SessionRecord::filePath(appPath_, name));
}
