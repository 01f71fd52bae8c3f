#pragma once
// One program per application directory: two programs on one directory would
// each rewrite the session index and the databases from their own memory, and
// one would lose what the other saved.
//
// The lock is the operating system's advisory lock (flock) on the directory
// itself, opened for reading only. No file that a user can delete, replace,
// or find turned into a folder or a link decides it; a read-only directory
// is locked as well as any other; every path to the directory meets the same
// lock; and the kernel drops it when the program ends, however it ends.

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
  int fd_;
};

// The lock on the directory, held until the object goes. nullptr, told in a
// box naming the directory, when another running program holds it, or when
// no lock can be taken there (the box says why): a program that went on
// without the lock could not keep a second one out.
std::unique_ptr<ApplicationLock> lockApplicationDirectory(const QString &appPath);
