#pragma once
// What the main window reads at start-up, on a thread of its own while the
// window builds its pages and shows: an update cut short is finished or
// undone, what killed writes left behind goes, then the site database is
// read. The window waits for the first two before it reads or writes
// anything; the database, which takes longest, it takes when it is read.
// Each step's error is kept and raised by the call that takes that step's
// outcome, so the window reports them where it takes them. Nothing here
// touches a window or the workbench state.

#include <QString>

#include <exception>
#include <functional>
#include <future>
#include <thread>

#include "sites/sitedatabase.h"

class StartupFiles {
 public:
  // `databaseRead` is called on the reading thread once the database is read
  // or has failed.
  StartupFiles(const QString &appPath, std::function<void()> databaseRead);
  // Waits for the thread.
  ~StartupFiles();
  StartupFiles(const StartupFiles &) = delete;
  StartupFiles &operator=(const StartupFiles &) = delete;

  // Each waits until the recovery and the sweep are done, then raises what
  // its step raised.
  void recoverUpdate();
  void sweepWrites();
  // Waits until the database is read, then raises what reading it raised.
  ::SiteDatabase takeSiteDatabase();

 private:
  void read(const QString &appPath, const std::function<void()> &databaseRead);

  std::exception_ptr recovery_;
  std::exception_ptr sweep_;
  std::exception_ptr database_;
  ::SiteDatabase sites_;
  std::promise<void> cleared_;
  std::promise<void> read_;
  std::shared_future<void> clearedDone_ = cleared_.get_future().share();
  std::shared_future<void> readDone_ = read_.get_future().share();
  std::thread thread_;
};
