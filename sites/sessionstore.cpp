#include "sites/sessionstore.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include "platform/atomicfile.h"
#include "platform/inifile.h"
#include "sites/sessionname.h"
#include "sites/sessionrecord.h"

SessionStore::SessionStore(const QString &appPath) : appPath_(appPath), index_(indexPath(appPath)) {}

QString SessionStore::indexPath(const QString &appPath) { return appPath + QStringLiteral("/data/session/session.mvd"); }

// A new record is written straight from its keys and not flushed to the
// disk: a spider saves one for every page it fetches, and waiting for the
// disk each time cost more than the fetch. Renamed into place whole, it is
// whole whenever the program is killed, and only after that is it listed.
bool SessionStore::save(const SessionRecord &record) {
  const QString path = SessionRecord::filePath(appPath_, record.name);
  const std::optional<QByteArray> bytes = record.newFileBytes();
  if (bytes && !QFileInfo::exists(path)) {
    writeFileAtomically(path, *bytes, false);
  } else {
    TIniFile file = SessionRecord::openFile(appPath_, record.name);
    record.write(file);
  }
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
