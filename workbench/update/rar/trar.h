#pragma once
// Tests or unpacks one RAR archive entry by entry, reporting every entry,
// every unpacked block and every error through its events. Each Extract or
// Test opens the archive, walks it and closes it before returning; only one
// operation may run at a time in the whole program, because the library's
// callbacks find the running component through ActiveArchive.
//
// Handlers run on the calling thread, inside the operation; one may set Stop.
// An exception from a handler ends the operation (the archive is closed) and
// reaches the caller.

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "workbench/update/rar/rarlibrary.h"

// An archive comment as the library reports it.
struct TComment {
  int Len = 0;
  std::array<char, 65536> Comment{};
};

class TRAR : public QObject {
  Q_OBJECT
 public:
  // The code of an operation started with an empty ArchiveName.
  static constexpr int NoArchiveName = 13;
  // The comment buffer's size as the library is told it.
  static constexpr unsigned CommentBufferSize = 65535;

  // Without a library, the one on libarchive.
  explicit TRAR(QObject *owner = nullptr, rar::RarLibrary *library = nullptr);
  ~TRAR() override;

  QString ArchiveName;
  // Entry names to unpack or test; empty means all. Matched without regard to
  // case, "\" and "/" alike.
  QStringList FilesToExtract;
  QStringList FilesToTest;
  // Folder to unpack into; empty gives the library none (the current directory).
  QString TargetDir;
  // Set by a handler to end the running operation before the next entry.
  bool Stop = false;

  std::function<int(TRAR *Sender, const char *Addr, int BlockSize, qint64 Position)> OnProcessData;
  std::function<int(TRAR *Sender, char *ArcName, int Mode)> OnVolumeChange;
  std::function<void(TRAR *Sender, int Error)> OnError;
  std::function<void(TRAR *Sender, const TComment &Comment)> OnComment;
  std::function<void(TRAR *Sender, const rar::RARHeaderData &eFile)> OnExtracting;
  std::function<void(TRAR *Sender, const rar::RARHeaderData &eFile, bool Result)> OnExtract;
  std::function<void(TRAR *Sender, const rar::RARHeaderData &eFile)> OnTesting;
  std::function<void(TRAR *Sender, const rar::RARHeaderData &eFile, bool Result)> OnTested;
  std::function<void(TRAR *Sender, const rar::RARHeaderData &eFile, QString &Password)> OnReqPassword;

  // True when no error was met. Raise std::logic_error when another
  // operation runs.
  bool Extract();
  bool Test();

  // Bytes of the current entry handed to OnProcessData so far.
  qint64 EntryPosition() const { return entryPosition_; }

  // The component whose operation runs (or ran last).
  static TRAR *ActiveArchive;

 private:
  struct Walk;
  bool run(const Walk &walk);
  void error(int code);
  static int VolumeChangeCallback(char *ArcName, int Mode);
  static int ProcessDataCallback(unsigned char *Addr, int Size);

  rar::RarLibrary &library_;
  qint64 entryPosition_ = 0;
  TComment comment_;
  static bool running_;
};
