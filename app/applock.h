#pragma once
// One program per application directory: two programs on one directory would
// each rewrite the session index and the databases from their own memory, and
// one would lose what the other saved.
//
// The lock is the operating system's advisory lock (flock) on the file
// "corvanti.lock": the kernel drops it when the program ends, however it
// ends, so what the file holds, or whether it was left behind, never
// matters. The file is neither read nor written.

#include <QString>

#include <memory>

class ApplicationLock {
 public:
  ~ApplicationLock();
  ApplicationLock(const ApplicationLock &) = delete;
  ApplicationLock &operator=(const ApplicationLock &) = delete;

 private:
  friend std::unique_ptr<ApplicationLock> lockApplicationDirectory(const QString &appPath);
  explicit ApplicationLock(int fd) : fd_(fd) {}
  int fd_;  // -1 when the lock file could not be opened
};

// The lock on the directory, held until the object goes; nullptr, told in a
// box naming the directory, when another running program holds it. A
// directory the lock file cannot be opened in is not refused: every save
// there fails and is told anyway.
std::unique_ptr<ApplicationLock> lockApplicationDirectory(const QString &appPath);
