#pragma once
// The rules an update archive's entries must meet, applied between the
// archive component and the library it reads through: an entry goes only
// under data/, with a name short and shallow enough (MaxEntryPathBytes,
// MaxEntryDepth) that it fits under the staging folder, temporary name and
// all, whenever it would fit under the application directory. Any other entry is refused with CreateFailed, in a test
// as in an unpacking, and the walk goes on. Once the unpacked sizes the headers declare pass UnpackedCap, the entry is
// refused with Cancelled before a byte of it is read, which ends the walk; the reader makes sure no entry gives more
// than it declares.
//
// It also tells a full disk from a bad archive: an entry the library could
// not write for lack of room or a failing disk leaves the system's reason in
// diskError().

#include <atomic>

#include "workbench/update/rar/rarlibrary.h"

class UpdateEntryRules : public rar::RarLibrary {
 public:
  // The one folder entries may go in, and the caps on their names: bytes
  // of the whole name (in the file system's encoding) and folder levels.
  static const QString EntryFolder;  // "data"
  static constexpr int MaxEntryPathBytes = 200;
  static constexpr int MaxEntryDepth = 8;

  explicit UpdateEntryRules(rar::RarLibrary &library) : library_(library) {}

  qint64 UnpackedCap = 0;
  // Once it holds true (it may be set from another thread), the next entry
  // is refused with Cancelled, which ends the walk.
  const std::atomic<bool> *Cancelled = nullptr;

  // The errno value of the first entry that could not be written for lack
  // of room or a failing disk since the archive was opened; 0 when none.
  int diskError() const { return diskError_; }

  // True when an entry of this name may be installed.
  static bool allowed(const QString &name, bool directory);

  rar::Handle RAROpenArchive(rar::RAROpenArchiveData &ArchiveData) override;
  void RARSetChangeVolProc(rar::Handle hArcData, rar::ChangeVolProc Proc) override;
  void RARSetProcessDataProc(rar::Handle hArcData, rar::ProcessDataProc Proc) override;
  int RARReadHeader(rar::Handle hArcData, rar::RARHeaderData &HeaderData) override;
  void RARSetPassword(rar::Handle hArcData, const QString &Password) override;
  int RARProcessFile(rar::Handle hArcData, int Operation, const QString &DestPath) override;
  int RARCloseArchive(rar::Handle hArcData) override;

 private:
  rar::RarLibrary &library_;
  rar::RARHeaderData current_;
  qint64 declared_ = 0;  // unpacked bytes declared by the entries processed so far
  int diskError_ = 0;
};
