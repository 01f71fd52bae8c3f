#pragma once
// What the main window reads before it can show, read on a thread of its own
// while the window builds its pages: an update cut short is finished or
// undone, what killed writes left behind goes, then the site database is
// read. Each step's error is kept and raised by the call that takes that
// step's outcome, so the window reports them where and in the order it
// always did. Nothing here touches a window or the workbench state.

#include <QString>

#include <exception>
#include <future>

#include "sites/sitedatabase.h"

class StartupFiles {
 public:
  explicit StartupFiles(const QString &appPath);
  // Waits for the thread.
  ~StartupFiles();

  // Each waits until all the steps are done, then raises what its step
  // raised.
  void recoverUpdate();
  void sweepWrites();
  ::SiteDatabase takeSiteDatabase();

 private:
  struct Outcome {
    std::exception_ptr recovery;
    std::exception_ptr sweep;
    std::exception_ptr database;
    ::SiteDatabase sites;
  };
  static Outcome read(const QString &appPath);
  Outcome &outcome();

  std::future<Outcome> reading_;
  Outcome outcome_;
  bool done_ = false;
};
