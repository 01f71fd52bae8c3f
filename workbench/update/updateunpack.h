#pragma once
// What a database update does with the downloaded archive: tests it, unpacks
// it into a staging folder in the application directory and installs the
// unpacked files there all together (stagedinstall.h), so a failed or
// cancelled update leaves the old databases as they were. Only entries under
// data/ are taken (updateentries.h), and an archive that installs none of the
// site databases is corrupted.
//
// An archive may unpack to hundreds of megabytes, so run() is meant for a
// worker thread: the bar callbacks are called on that thread, and the flag
// given at construction may be set from any other to cancel.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "workbench/update/rar/rarlibrary.h"
#include "workbench/update/updateentries.h"

class TRAR;

class UpdateUnpack {
 public:
  enum class Outcome {
    Complete,   // the unpacked files are in place
    Corrupted,  // the archive failed its test or its unpacking, or held no site database
    Cancelled,  // the flag was set before the install began
  };

  UpdateUnpack(const QString &appPath, const std::atomic<bool> &cancelled);
  ~UpdateUnpack();
  UpdateUnpack(const UpdateUnpack &) = delete;
  UpdateUnpack &operator=(const UpdateUnpack &) = delete;

  // Raises AppError "Unable to write to <path>: <reason>", with nothing
  // installed, when the application directory cannot take the files (a full
  // disk) or they cannot be put in place.
  Outcome run(const QString &archive);

  std::unique_ptr<TRAR> RAR1;
  // An archive declaring more unpacked bytes fails its test.
  qint64 UnpackedCap = 0;
  // The bar's range for the entry being unpacked, from 0, and its position.
  // Entries past 2 GiB are scaled down to fit.
  std::function<void(int maximum)> barRangeChanged;
  std::function<void(int position)> barPositionChanged;

  void RAR1Extracting(TRAR *Sender, const rar::RARHeaderData &eFile);
  int RAR1ProcessData(TRAR *Sender, const char *Addr, int BlockSize, qint64 Position);

 private:
  UpdateEntryRules rules_;
  QString appPath_;
  const std::atomic<bool> &cancelled_;
  int barShift_ = 0;
  qint64 unpackedBytes_ = 0;
};
