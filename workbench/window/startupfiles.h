#pragma once
// What the main window reads at start-up, off the GUI thread: an update cut
// short is finished or undone and what killed writes left behind goes,
// while the window builds its pages; then, once the window lets it, the site
// database is read. The window waits for the first two before it reads or
// writes anything. Each step's error is kept and raised by the call that
// takes that step's outcome, so the window reports them where it takes
// them. Nothing here touches a window or the workbench state.

#include <QString>

#include <exception>
#include <functional>
#include <future>

#include "sites/sitedatabase.h"

class StartupFiles {
 public:
  // `databaseRead` is called on the reading thread once the database is read
  // or has failed.
  StartupFiles(const QString &appPath, std::function<void()> databaseRead);
  StartupFiles(const StartupFiles &) = delete;
  StartupFiles &operator=(const StartupFiles &) = delete;

  // Each waits until the recovery and the sweep are done, then raises what
  // its step raised.
  void recoverUpdate();
  void sweepWrites();
  // Lets the database be read. Until then it is not, so that the reading
  // takes nothing from the window's first frame.
  void readSiteDatabase();
  // Lets the database be read if it was not let yet, waits until it is
  // read, then gives it or raises what reading it raised; once.
  ::SiteDatabase takeSiteDatabase();

 private:
  struct Cleared {
    std::exception_ptr recovery;
    std::exception_ptr sweep;
  };
  struct Read {
    std::exception_ptr error;
    ::SiteDatabase sites;
  };

  const QString appPath_;
  const std::function<void()> databaseRead_;
  std::shared_future<Cleared> cleared_;
  // Last, so that going waits for a read under way before the rest goes.
  std::future<Read> read_;
};
