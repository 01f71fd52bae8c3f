#include "workbench/update/updateunpack.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>

#include "platform/errors.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/update/rar/libarchiverar.h"
#include "workbench/update/rar/trar.h"
#include "workbench/update/stagedinstall.h"

namespace {

QString unableToWrite(const QString &path) { return QStringLiteral("Unable to write to ") + path; }

// An update is for the site databases: unpacked entries that the load of
// "All Engines" would not read are no update.
bool holdsSiteDatabase(const QString &unpacked) {
  for (const QString &file : WorkbenchState::allEnginesFiles(unpacked))
    if (QFileInfo(file).isFile()) return true;
  return false;
}

}  // namespace

UpdateUnpack::UpdateUnpack(const QString &appPath, const std::atomic<bool> &cancelled)
    : rules_(rar::defaultLibrary()), appPath_(appPath), cancelled_(cancelled) {
  RAR1 = std::make_unique<TRAR>(nullptr, &rules_);
  rules_.Cancelled = &cancelled_;
  RAR1->OnExtracting = [this](TRAR *Sender, const rar::RARHeaderData &eFile) { RAR1Extracting(Sender, eFile); };
  RAR1->OnProcessData = [this](TRAR *Sender, const char *Addr, int BlockSize, qint64 Position) {
    return RAR1ProcessData(Sender, Addr, BlockSize, Position);
  };
}

UpdateUnpack::~UpdateUnpack() = default;

// The test reads every entry before anything is unpacked; the entries are
// unpacked into a staging folder in the application directory, so nothing is
// installed unless every entry could be, and then all of them are installed
// together.
UpdateUnpack::Outcome UpdateUnpack::run(const QString &archive) {
  RAR1->ArchiveName = archive;
  rules_.UnpackedCap = UnpackedCap;
  const bool tested = RAR1->Test();
  if (cancelled_) return Outcome::Cancelled;
  if (!tested) return Outcome::Corrupted;
  QTemporaryDir staging(appPath_ + QStringLiteral("/.update-XXXXXX"));
  if (!staging.isValid()) throw AppError(unableToWrite(appPath_));
  const QString unpacked = staging.path() + QLatin1String(StagedEntriesFolder);
  RAR1->TargetDir = unpacked;
  if (!QDir().mkdir(unpacked)) throw AppError(unableToWrite(staging.path()));
  unpackedBytes_ = 0;
  const bool extracted = RAR1->Extract();
  RAR1->TargetDir.clear();
  if (cancelled_) return Outcome::Cancelled;
  if (const int error = rules_.diskError())
    throw AppError(unableToWrite(appPath_) + QStringLiteral(": ") + systemErrorText(error));
  if (!extracted || !holdsSiteDatabase(unpacked)) return Outcome::Corrupted;
  // Once the install starts, it alone decides when the folder goes.
  staging.setAutoRemove(false);
  return installStagedFiles(appPath_, QFileInfo(staging.path()).fileName()) ? Outcome::Complete : Outcome::Corrupted;
}

void UpdateUnpack::RAR1Extracting(TRAR *, const rar::RARHeaderData &eFile) {
  barShift_ = 0;
  while ((eFile.UnpSize >> barShift_) > INT_MAX) ++barShift_;
  if (barRangeChanged) barRangeChanged(int(eFile.UnpSize >> barShift_));
}

// Answering 0 cancels the unpacking, which then fails as a whole.
int UpdateUnpack::RAR1ProcessData(TRAR *, const char *, int BlockSize, qint64 Position) {
  unpackedBytes_ += BlockSize;
  if (unpackedBytes_ > UnpackedCap || cancelled_) return 0;
  if (barPositionChanged) barPositionChanged(int(qMin<qint64>(Position >> barShift_, INT_MAX)));
  return 1;
}
