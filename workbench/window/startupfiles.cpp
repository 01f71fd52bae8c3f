#include "workbench/window/startupfiles.h"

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

StartupFiles::StartupFiles(const QString &appPath) : reading_(std::async(std::launch::async, read, appPath)) {}

StartupFiles::~StartupFiles() {
  if (reading_.valid()) reading_.wait();
}

// The database is read after the recovery, which may replace it.
StartupFiles::Outcome StartupFiles::read(const QString &appPath) {
  Outcome outcome;
  outcome.recovery = run([&] { clearUpdateLeftovers(appPath); });
  outcome.sweep = run([&] { sweepStaleWrites(appPath); });
  outcome.database = run([&] {
    outcome.sites = WorkbenchState::readSiteDatabase(WorkbenchState::ffaDatabasePath(appPath),
                                                     WorkbenchState::DatabaseKind::Packed);
  });
  return outcome;
}

StartupFiles::Outcome &StartupFiles::outcome() {
  if (!done_) {
    outcome_ = reading_.get();
    done_ = true;
  }
  return outcome_;
}

void StartupFiles::recoverUpdate() {
  if (outcome().recovery) std::rethrow_exception(outcome().recovery);
}

void StartupFiles::sweepWrites() {
  if (outcome().sweep) std::rethrow_exception(outcome().sweep);
}

::SiteDatabase StartupFiles::takeSiteDatabase() {
  if (outcome().database) std::rethrow_exception(outcome().database);
  return std::move(outcome().sites);
}
