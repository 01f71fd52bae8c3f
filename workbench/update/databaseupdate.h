#pragma once
// The database update without its window: downloads the update archive from
// the update server into AppPath/data/ultrane.mvc, then has UpdateUnpack
// (updateunpack.h) test, unpack and install it on a worker thread. The
// archive file is deleted on every way out. The window shows what the
// signals say and asks the questions.
//
// The download waits in a nested event loop, as a blocking fetch does; the
// unpacking reports through queued signals, so the windows stay live and
// cancel() works from the first byte to the install.

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

class QFile;
class QThread;
class THttpCli;
class UpdateUnpack;

class DatabaseUpdate : public QObject {
  Q_OBJECT
 public:
  static const QString UpdatePath;   // "/morvane/ultrane.mvc", after UpdateServer
  static const QString ArchiveFile;  // "/data/ultrane.mvc", after AppPath
  // A larger download is cancelled; an archive declaring more unpacked bytes
  // fails its test.
  static constexpr qint64 MaxDownloadBytes = 64 * 1024 * 1024;
  static constexpr qint64 MaxUnpackedBytes = 256 * 1024 * 1024;
  // A large archive on a slow line takes its time, so the download has no
  // overall limit; it ends once fewer than LowSpeedBytes arrived within the
  // last LowSpeedTime (HttpCli2 holds the values in force).
  static constexpr qint64 LowSpeedBytes = 1024;
  static constexpr int LowSpeedTime = 60 * 1000;  // milliseconds

  enum class Outcome {
    NoUpdate,   // the download did not end in a clean 200
    Corrupted,  // the archive failed its test or its unpacking, or held no site database
    Complete,   // the unpacked files are in place
    Cancelled,  // cancelled while the archive was unpacked: nothing was installed
    Failed,     // the files could not be unpacked or put in place (see error)
  };
  struct Result {
    Outcome outcome = Outcome::NoUpdate;
    // A failure for the caller to report after the outcome: a file that
    // cannot be written or moved, a download that failed without an answer
    // (the socket's error), an unexpected error.
    std::exception_ptr error;
  };

  explicit DatabaseUpdate(const QString &appPath, QObject *parent = nullptr);
  // An unpacking still running is cancelled and waited for.
  ~DatabaseUpdate() override;

  // Starts one update. The download runs before this returns; after a clean
  // 200 the archive is unpacked on a worker thread. finished() follows once
  // the update has ended, from inside this call when the download failed.
  // Raises AppError, with nothing done, when the archive file cannot be
  // created; a download that cannot be written ends as Failed with AppError
  // "Unable to write to <archive>: <reason>".
  void start(const QString &updateServer);
  bool running() const { return running_; }
  // How the update that finished last ended.
  const Result &result() const { return result_; }
  // Cancels a running download or unpacking.
  void cancel();

  THttpCli *HttpCli2;
  std::unique_ptr<UpdateUnpack> Unpack;
  // The caps in force (tests lower them).
  qint64 DownloadCap = MaxDownloadBytes;
  qint64 UnpackedCap = MaxUnpackedBytes;

  void HttpCli2DocData(THttpCli *Sender, const char *Buffer, qsizetype Len);

 signals:
  void statusChanged(const QString &text);
  // On from the start of an update to its end.
  void runningChanged(bool running);
  void extractingStarted();
  // The bar's range for the entry being unpacked, from 0, and its position.
  void barRangeChanged(int maximum);
  void barPositionChanged(int position);
  void finished();

 private:
  std::optional<Result> download(QFile &file, const QString &updateServer);
  void unpackEnded();
  void end(const Result &result);

  QString appPath_;
  bool running_ = false;
  Result result_;
  std::atomic<bool> cancelled_{false};
  QThread *worker_ = nullptr;
  Result unpacked_;  // written by the worker, read once it has finished
};
