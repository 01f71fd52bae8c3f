#include "app/applock.h"

#include "platform/gui/messages.h"

std::unique_ptr<QLockFile> lockApplicationDirectory(const QString &appPath) {
  auto lock = std::make_unique<QLockFile>(appPath + QStringLiteral("/corvanti.lock"));
  // Only a lock whose program has ended is stale, however old it is.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0) || lock->error() != QLockFile::LockFailedError) return lock;
  messages::warning(QStringLiteral("Another copy of the program is already running in the folder \"%1\".\n"
                                   "Only one copy at a time can use a folder.")
                        .arg(appPath),
                    QStringLiteral("Corvanti"));
  return nullptr;
}
