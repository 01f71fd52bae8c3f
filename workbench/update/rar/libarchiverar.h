#pragma once
// The RAR calls on libarchive, with only its RAR and RAR 5 readers enabled.
//
// What it reads: single-file RAR 4 archives that are not solid, and RAR 5
// archives, solid or not, stored or compressed. What it refuses at open:
// multi-volume sets and RAR 4 solid archives (UnknownFormat), archives with a
// comment (UnknownFormat; no comment is ever reported), archives with
// encrypted headers (MissingPassword), anything else (BadArchive).
// Encrypted entries are refused with MissingPassword, password or not.
// Nothing here writes archives.
//
// Every entry's data is checked against its stored CRC as it is read; an
// entry that fails the check does not keep the next one from being read.
// Data that libarchive itself cannot read (damaged compressed data, a file
// cut short) leaves it unable to go on: the next header read fails with
// BadData, so the entries behind such an entry are not reached. Unpacking goes
// through EntryFile (entryfile.h): a refused name, a link, a device or a FIFO
// is CreateFailed and nothing is written for it.

#include "workbench/update/rar/rarlibrary.h"

namespace rar {

class LibarchiveRar : public RarLibrary {
 public:
  Handle RAROpenArchive(RAROpenArchiveData &ArchiveData) override;
  void RARSetChangeVolProc(Handle hArcData, ChangeVolProc Proc) override;
  void RARSetProcessDataProc(Handle hArcData, ProcessDataProc Proc) override;
  int RARReadHeader(Handle hArcData, RARHeaderData &HeaderData) override;
  void RARSetPassword(Handle hArcData, const QString &Password) override;
  int RARProcessFile(Handle hArcData, int Operation, const QString &DestPath) override;
  int RARCloseArchive(Handle hArcData) override;
};

// The program's one instance.
RarLibrary &defaultLibrary();

}  // namespace rar
