#pragma once
// The database update without its window: downloads the update archive from
// the update server into AppPath/data/ultrane.mvc, tests it, unpacks it into
// a staging folder under AppPath and installs the unpacked files under
// AppPath all together (stagedinstall.h), so a failed update leaves the old
// databases as they were. Only entries under data/ are taken
// (updateentries.h), and an archive that installs no file is corrupted. The
// archive file is deleted on every way out. The window shows what the
// signals say and asks the questions.

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

#include "workbench/update/rar/rarlibrary.h"

class THttpCli;
class TRAR;
class UpdateEntryRules;

class DatabaseUpdate : public QObject {
  Q_OBJECT
 public:
  static const QString UpdatePath;   // "/morvane/ultrane.mvc", after UpdateServer
  static const QString ArchiveFile;  // "/data/ultrane.mvc", after AppPath
  // A larger download is cancelled; an archive declaring more unpacked bytes
  // fails its test.
  static constexpr qint64 MaxDownloadBytes = 64 * 1024 * 1024;
  static constexpr qint64 MaxUnpackedBytes = 256 * 1024 * 1024;

  enum class Outcome {
    NoUpdate,      // the download did not end in a clean 200
    Corrupted,     // the archive failed its test or its unpacking, or held no file
    Complete,      // the unpacked files are in place
    Failed,        // the files could not be put in place (see error)
    NoConnection,  // the connection failed before the answer was complete (see reason)
  };
  struct Result {
    Outcome outcome = Outcome::NoUpdate;
    // A failure that is neither an answer of the server nor a lost
    // connection (a file that cannot be moved), for the caller to report
    // after the outcome.
    std::exception_ptr error;
    // Why the server could not be reached: "Connection refused", "Host not
    // found".
    QString reason;
  };

  explicit DatabaseUpdate(const QString &appPath, QObject *parent = nullptr);
  ~DatabaseUpdate() override;

  // Runs one update; the download waits in a nested event loop. Raises
  // AppError, with nothing done, when the archive file cannot be created; a
  // download that cannot be written is reported as AppError "Unable to
  // write to <archive>: <reason>".
  Result run(const QString &updateServer);
  bool running() const { return running_; }
  // Cancels a running download; the update then reports it as failed.
  void cancel();

  THttpCli *HttpCli2;
  TRAR *RAR1;
  // The caps in force (tests lower them).
  qint64 DownloadCap = MaxDownloadBytes;
  qint64 UnpackedCap = MaxUnpackedBytes;

  void HttpCli2DocData(THttpCli *Sender, const char *Buffer, qsizetype Len);
  void RAR1Extracting(TRAR *Sender, const rar::RARHeaderData &eFile);
  int RAR1ProcessData(TRAR *Sender, const char *Addr, int BlockSize, qint64 Position);

 signals:
  void statusChanged(const QString &text);
  void downloadingChanged(bool downloading);
  void extractingStarted();
  // The bar's range for the entry being unpacked, from 0, and its position.
  // Entries past 2 GiB are scaled down to fit.
  void barRangeChanged(int maximum);
  void barPositionChanged(int position);

 private:
  bool unpack(const QString &archive);

  std::unique_ptr<UpdateEntryRules> rules_;
  QString appPath_;
  bool running_ = false;
  int barShift_ = 0;
  qint64 unpackedBytes_ = 0;
};
