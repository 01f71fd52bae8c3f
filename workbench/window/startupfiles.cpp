/*
 * Runs the update recovery and the stale-write sweep on one background thread at construction, and
 * shares their outcome through a shared_future. The database read runs on a second thread that
 * waits for that outcome. run() turns any exception into an exception_ptr, so each getter rethrows
 * only its own step's error.
 */
#include "workbench/window/startupfiles.h"

#include <utility>

#include "workbench/formats/stalewrites.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/update/updateleftovers.h"

namespace {

// Returns null when the step finishes; otherwise returns the exception it threw.
template <typename F>
std::exception_ptr run(F &&step) {
  try {
    step();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

StartupFiles::StartupFiles(const QString &appPath, std::function<void()> databaseRead)
    : appPath_(appPath),
      databaseRead_(std::move(databaseRead)),
      cleared_(std::async(std::launch::async, [appPath] {
                 // A braced list is evaluated left to right, so recovery runs before the sweep,
                 // and the sweep runs even when recovery threw.
                 return Cleared{run([&] { clearUpdateLeftovers(appPath); }), run([&] { sweepStaleWrites(appPath); })};
               }).share()) {}

// The database is read after the recovery, which may replace it.
void StartupFiles::readSiteDatabase() {
  // Once the read has started, further calls do nothing.
  if (read_.valid()) return;
  read_ = std::async(std::launch::async, [this, cleared = cleared_] {
    cleared.wait();
    Read read;
    read.error = run([&] {
      read.sites = WorkbenchState::readSiteDatabase(WorkbenchState::ffaDatabasePath(appPath_),
                                                    WorkbenchState::DatabaseKind::Packed);
    });
    if (databaseRead_) databaseRead_();
    return read;
  });
}

void StartupFiles::recoverUpdate() {
  // get() blocks until both steps are done. Because the future is shared, it can be called
  // repeatedly.
  if (cleared_.get().recovery) std::rethrow_exception(cleared_.get().recovery);
}

void StartupFiles::sweepWrites() {
  if (cleared_.get().sweep) std::rethrow_exception(cleared_.get().sweep);
}

::SiteDatabase StartupFiles::takeSiteDatabase() {
  readSiteDatabase();
  Read read = read_.get();
  if (read.error) std::rethrow_exception(read.error);
  return std::move(read.sites);
}
