#include "workbench/window/startupfiles.h"

#include <utility>

#include "workbench/formats/stalewrites.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/update/updateleftovers.h"

namespace {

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
    : thread_([this, appPath, databaseRead = std::move(databaseRead)] { read(appPath, databaseRead); }) {}

StartupFiles::~StartupFiles() {
  if (!std::exchange(goGiven_, true)) go_.set_value(false);
  thread_.join();
}

void StartupFiles::readSiteDatabase() {
  if (!std::exchange(goGiven_, true)) go_.set_value(true);
}

// The database is read after the recovery, which may replace it. What a step
// stores is published by the promise set after it.
void StartupFiles::read(const QString &appPath, const std::function<void()> &databaseRead) {
  recovery_ = run([&] { clearUpdateLeftovers(appPath); });
  sweep_ = run([&] { sweepStaleWrites(appPath); });
  cleared_.set_value();
  if (!goTaken_.get()) return;
  database_ = run([&] {
    sites_ = WorkbenchState::readSiteDatabase(WorkbenchState::ffaDatabasePath(appPath),
                                              WorkbenchState::DatabaseKind::Packed);
  });
  read_.set_value();
  if (databaseRead) databaseRead();
}

void StartupFiles::recoverUpdate() {
  clearedDone_.wait();
  if (recovery_) std::rethrow_exception(recovery_);
}

void StartupFiles::sweepWrites() {
  clearedDone_.wait();
  if (sweep_) std::rethrow_exception(sweep_);
}

::SiteDatabase StartupFiles::takeSiteDatabase() {
  readSiteDatabase();
  readDone_.wait();
  if (database_) std::rethrow_exception(database_);
  return std::move(sites_);
}
