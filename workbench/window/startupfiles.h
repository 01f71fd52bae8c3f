#pragma once
// What the main window reads at start-up, on a thread of its own: an update
// cut short is finished or undone and what killed writes left behind goes,
// while the window builds its pages; then, once the window lets it, the site
// database is read. The window waits for the first two before it reads or
// writes anything. Each step's error is kept and raised by the call that
// takes that step's outcome, so the window reports them where it takes
// them. Nothing here touches a window or the workbench state.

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
  // Lets the thread go on to read the database. Until then it waits, so that
  // the reading takes nothing from the window's first frame.
  void readSiteDatabase();
  // Lets the thread read the database if it was not let yet, waits until
  // the database is read, then raises what reading it raised.
  ::SiteDatabase takeSiteDatabase();

 private:
  void read(const QString &appPath, const std::function<void()> &databaseRead);

  std::exception_ptr recovery_;
  std::exception_ptr sweep_;
  std::exception_ptr database_;
  ::SiteDatabase sites_;
  std::promise<void> cleared_;
  std::promise<void> read_;
  std::promise<bool> go_;  // false: the window went without the database
  bool goGiven_ = false;
  std::shared_future<void> clearedDone_ = cleared_.get_future().share();
  std::shared_future<void> readDone_ = read_.get_future().share();
  std::future<bool> goTaken_ = go_.get_future();
  std::thread thread_;
};
