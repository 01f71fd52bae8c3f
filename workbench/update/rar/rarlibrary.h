#pragma once
// The seven calls through which the archive component reads a RAR archive,
// with the records, codes and callbacks they pass. TRAR reaches them through
// RarLibrary, so tests can put a scripted library in place of the real one
// (libarchiverar.h).

#include <QString>
#include <QtGlobal>

namespace rar {

// Results of the calls. 0 is success everywhere.
enum Code : int {
  Success = 0,
  EndArchive = 10,  // no further entry: the archive ended cleanly
  NoMemory = 11,
  BadData = 12,        // a broken header, or data that fails its CRC or cannot be read
  BadArchive = 13,     // not a RAR archive, or its first headers are unreadable
  UnknownFormat = 14,  // a RAR archive of a kind the reader cannot handle
  OpenFailed = 15,     // the archive file cannot be opened
  CreateFailed = 16,   // the entry cannot be created under the target folder, or is a link
  CloseFailed = 17,
  ReadFailed = 18,
  WriteFailed = 19,  // writing an unpacked entry failed (a full disk)
  Cancelled = 21,    // the process-data callback returned 0 or less
  MissingPassword = 22,
};

enum OpenMode : unsigned { OpenList = 0, OpenExtract = 1 };
enum Operation : int { Skip = 0, Test = 1, Extract = 2 };

// RARHeaderData::Flags, as RAR 4 file headers hold them (RAR 5 entries are
// given the same bits): a directory has all three bits of EntryDirectory.
constexpr unsigned EntryEncrypted = 0x04;
constexpr unsigned EntrySolid = 0x10;
constexpr unsigned EntryDirectory = 0xe0;

// OpenResult, CmtSize and CmtState are filled in by RAROpenArchive.
struct RAROpenArchiveData {
  QString ArcName;
  unsigned OpenMode = OpenExtract;
  char *CmtBuf = nullptr;
  unsigned CmtBufSize = 0;
  unsigned CmtSize = 0;
  unsigned CmtState = 0;  // 1: a comment was read whole into CmtBuf
  unsigned OpenResult = 0;
};

// One entry's header as RARReadHeader fills it in.
struct RARHeaderData {
  QString ArcName;
  QString FileName;  // folders as stored, "\" or "/"
  unsigned Flags = 0;
  qint64 PackSize = 0;
  qint64 UnpSize = 0;
  unsigned HostOS = 0;
  quint32 FileCRC = 0;
  quint32 FileTime = 0;  // DOS date and time
  unsigned UnpVer = 0;
  unsigned Method = 0;
  quint32 FileAttr = 0;
  char *CmtBuf = nullptr;
  unsigned CmtBufSize = 0;
  unsigned CmtSize = 0;
  unsigned CmtState = 0;
};

// A volume of a multi-volume set is wanted (Mode 0: asked for; 1: named).
using ChangeVolProc = int (*)(char *ArcName, int Mode);
// One block of unpacked data; a result of 0 or less cancels the entry.
using ProcessDataProc = int (*)(unsigned char *Addr, int Size);

using Handle = void *;

class RarLibrary {
 public:
  virtual ~RarLibrary() = default;

  // A handle, or nullptr with the reason in ArchiveData.OpenResult.
  virtual Handle RAROpenArchive(RAROpenArchiveData &ArchiveData) = 0;
  virtual void RARSetChangeVolProc(Handle hArcData, ChangeVolProc Proc) = 0;
  virtual void RARSetProcessDataProc(Handle hArcData, ProcessDataProc Proc) = 0;
  // 0 when the next entry's header was read, EndArchive after the last one,
  // another code when the headers cannot be read on.
  virtual int RARReadHeader(Handle hArcData, RARHeaderData &HeaderData) = 0;
  virtual void RARSetPassword(Handle hArcData, const QString &Password) = 0;
  // Skips, tests or unpacks the entry whose header was read last. Unpacked
  // entries land with their stored folders under DestPath (the current
  // directory when it is empty), under their stored names. CreateFailed or
  // WriteFailed caused by a failed system call leave its reason in errno.
  virtual int RARProcessFile(Handle hArcData, int Operation, const QString &DestPath) = 0;
  // Called on every way out after an open, a failed open (nullptr) included.
  virtual int RARCloseArchive(Handle hArcData) = 0;
};

}  // namespace rar
