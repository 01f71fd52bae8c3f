#pragma once
// One program per application directory: two programs on one directory would
// each rewrite the session index and the databases from their own memory, and
// one would lose what the other saved.

#include <QLockFile>
#include <QString>

#include <memory>

// The lock on the directory, held until the object goes; nullptr, told in a
// box naming the directory, when another running program holds it. A lock
// left by a program that died is taken over. A directory the lock cannot be
// written in is not refused: every save there fails and is told anyway.
std::unique_ptr<QLockFile> lockApplicationDirectory(const QString &appPath);
