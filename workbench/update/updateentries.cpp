/*
 * Wraps another RarLibrary and forwards each call. RARReadHeader keeps the last header so
 * RARProcessFile can judge it. RAROpenArchive resets the declared-size total and the disk error.
 * Each non-skip processing checks cancellation, the name rules and the running UnpSize total
 * before forwarding.
 */
#include "workbench/update/updateentries.h"

#include <QFile>

#include <cerrno>

#include "workbench/update/databaseupdate.h"
#include "workbench/update/rar/entryfile.h"

const QString UpdateEntryRules::EntryFolder = QStringLiteral("data");

namespace {

// The reasons a write fails that lie with the disk, not with the archive.
bool isDiskError(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS;
}

}  // namespace

bool UpdateEntryRules::allowed(const QString &name, bool directory) {
  const auto parts = entryPathParts(name);
  // A name that entryPathParts rejects, one outside data/, or one deeper than MaxEntryDepth fails;
  // "data" alone passes only as a folder.
  if (!parts || parts->first() != EntryFolder || parts->size() > MaxEntryDepth) return false;
  if (parts->size() == 1 && !directory) return false;
  const QString path = parts->join(u'/');
  // The download itself lies there while it is unpacked, and is removed after.
  if (u'/' + path == DatabaseUpdate::ArchiveFile) return false;
  // Counted in bytes of the file system encoding, so fewer than 200 non-ASCII characters may
  // exceed it.
  return QFile::encodeName(path).size() <= MaxEntryPathBytes;
}

rar::Handle UpdateEntryRules::RAROpenArchive(rar::RAROpenArchiveData &ArchiveData) {
  declared_ = 0;
  diskError_ = 0;
  return library_.RAROpenArchive(ArchiveData);
}

void UpdateEntryRules::RARSetChangeVolProc(rar::Handle hArcData, rar::ChangeVolProc Proc) {
  library_.RARSetChangeVolProc(hArcData, Proc);
}

void UpdateEntryRules::RARSetProcessDataProc(rar::Handle hArcData, rar::ProcessDataProc Proc) {
  library_.RARSetProcessDataProc(hArcData, Proc);
}

int UpdateEntryRules::RARReadHeader(rar::Handle hArcData, rar::RARHeaderData &HeaderData) {
  const int code = library_.RARReadHeader(hArcData, HeaderData);
  current_ = HeaderData;
  return code;
}

void UpdateEntryRules::RARSetPassword(rar::Handle hArcData, const QString &Password) {
  library_.RARSetPassword(hArcData, Password);
}

int UpdateEntryRules::RARProcessFile(rar::Handle hArcData, int Operation, const QString &DestPath) {
  if (Operation == rar::Skip) return library_.RARProcessFile(hArcData, Operation, DestPath);
  if (Cancelled && Cancelled->load()) {
    // Skipped so the library moves past the entry; Cancelled ends TRAR's walk.
    library_.RARProcessFile(hArcData, rar::Skip, DestPath);
    return rar::Cancelled;
  }
  const bool directory = (current_.Flags & rar::EntryDirectory) == rar::EntryDirectory;
  if (!allowed(current_.FileName, directory)) {
    library_.RARProcessFile(hArcData, rar::Skip, DestPath);
    // CreateFailed lets TRAR's walk go on.
    return rar::CreateFailed;
  }
  declared_ += current_.UnpSize;
  // With a cap of 100, entries of 60 and 50 bytes reach 110 and the second is refused.
  if (declared_ > UnpackedCap) return rar::Cancelled;
  // The library leaves errno as the failed call set it; a refusal of its own
  // sets none.
  errno = 0;
  const int code = library_.RARProcessFile(hArcData, Operation, DestPath);
  // Only the first disk error is kept.
  if ((code == rar::WriteFailed || code == rar::CreateFailed) && isDiskError(errno) && !diskError_) diskError_ = errno;
  return code;
}

int UpdateEntryRules::RARCloseArchive(rar::Handle hArcData) { return library_.RARCloseArchive(hArcData); }
