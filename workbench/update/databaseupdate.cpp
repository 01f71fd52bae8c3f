/*
 * Downloads the update archive into AppPath plus ArchiveFile, then unpacks it on a worker thread.
 * start() opens the file and runs download() to completion through HttpCli2. A failed download
 * goes straight to end(); a clean one hands the archive path to Unpack on a QThread. When that
 * thread finishes, unpackEnded() runs back on this object's thread and passes the stored outcome
 * to end(). end() removes the archive, records the result and emits finished(). cancelled_ is
 * shared with Unpack, and cancel() sets it while the worker exists.
 */
#include "workbench/update/databaseupdate.h"

#include <QFile>
#include <QThread>

#include "platform/errors.h"
#include "platform/httpcli.h"
#include "workbench/update/updateunpack.h"

const QString DatabaseUpdate::UpdatePath = QStringLiteral("/morvane/ultrane.mvc");
const QString DatabaseUpdate::ArchiveFile = QStringLiteral("/data/ultrane.mvc");

namespace {

// The downloaded archive. A block is written whole or not at all, so a
// write that fails part way (a full disk) leaves its reason in errorString().
class DownloadFile : public QFile {
 public:
  using QFile::QFile;

 protected:
  qint64 writeData(const char *data, qint64 len) override {
    qint64 done = 0;
    while (done < len) {
      // Each pass writes whatever the earlier passes left. A pass that writes nothing reports
      // failure at once instead of looping forever.
      const qint64 n = QFile::writeData(data + done, len - done);
      if (n <= 0) return -1;
      done += n;
    }
    return done;
  }
};

}  // namespace

DatabaseUpdate::DatabaseUpdate(const QString &appPath, QObject *parent)
    : QObject(parent),
      HttpCli2(new THttpCli(this)),
      Unpack(std::make_unique<UpdateUnpack>(appPath, cancelled_)),
      appPath_(appPath) {
  HttpCli2->Deadline = 0;
  HttpCli2->LowSpeedBytes = LowSpeedBytes;
  HttpCli2->LowSpeedTime = LowSpeedTime;
  HttpCli2->OnDocData = [this](THttpCli *Sender, const char *Buffer, qsizetype Len) {
    HttpCli2DocData(Sender, Buffer, Len);
  };
  // Called on the worker thread: the signals reach the window queued.
  Unpack->barRangeChanged = [this](int maximum) { emit barRangeChanged(maximum); };
  Unpack->barPositionChanged = [this](int position) { emit barPositionChanged(position); };
}

// The worker is disconnected first so its finished signal cannot reach unpackEnded() on an object
// being destroyed. The archive is removed here because end() will not run.
DatabaseUpdate::~DatabaseUpdate() {
  if (!worker_) return;
  disconnect(worker_, nullptr, this, nullptr);
  cancelled_ = true;
  worker_->wait();
  delete worker_;
  QFile::remove(appPath_ + ArchiveFile);
}

void DatabaseUpdate::start(const QString &updateServer) {
  if (running_) return;
  const QString archive = appPath_ + ArchiveFile;
  DownloadFile file(archive);
  // Unbuffered sends each block straight to writeData(), so a full disk shows up on the write that
  // hit it.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(archive, file.errorString()));
  running_ = true;
  // The flag is shared with Unpack, which holds it by reference, so it must be cleared before each
  // update.
  cancelled_ = false;
  emit runningChanged(true);
  const std::optional<Result> failed = download(file, updateServer);
  file.close();
  if (failed) {
    end(*failed);
    return;
  }

  emit statusChanged(QStringLiteral("Status: Extracting"));
  emit extractingStarted();
  Unpack->UnpackedCap = UnpackedCap;
  // Unpack's outcomes are mapped onto this class's own. Any exception becomes Failed, carried out
  // as an exception_ptr for the caller to rethrow.
  worker_ = QThread::create([this, archive] {
    unpacked_ = {};
    try {
      switch (Unpack->run(archive)) {
        case UpdateUnpack::Outcome::Complete:
          unpacked_.outcome = Outcome::Complete;
          break;
        case UpdateUnpack::Outcome::Corrupted:
          unpacked_.outcome = Outcome::Corrupted;
          break;
        case UpdateUnpack::Outcome::Cancelled:
          unpacked_.outcome = Outcome::Cancelled;
          break;
      }
    } catch (...) {
      unpacked_.outcome = Outcome::Failed;
      unpacked_.error = std::current_exception();
    }
  });
  // finished is emitted on the worker thread, so unpackEnded() is queued to this object's thread.
  connect(worker_, &QThread::finished, this, &DatabaseUpdate::unpackEnded);
  worker_->start();
}

// Nothing when the archive arrived whole with a 200; otherwise how the
// update ends.
std::optional<DatabaseUpdate::Result> DatabaseUpdate::download(QFile &file, const QString &updateServer) {
  // Release detaches the file on every way out, exceptions included. Otherwise the client would
  // keep a pointer to start()'s local file.
  const struct Release {
    THttpCli *client;
    ~Release() { client->BodyStream = nullptr; }
  } release{HttpCli2};
  HttpCli2->URL = updateServer + UpdatePath;
  HttpCli2->BodyStream = &file;
  HttpCli2->MaxBodyBytes = DownloadCap;
  emit statusChanged(QStringLiteral("Status: Loading"));
  // A non-200 answer and a client error both leave this as NoUpdate with no error.
  Result failed;
  try {
    HttpCli2->FetchGet();
    emit statusChanged(QStringLiteral("Status: Received %1 bytes").arg(file.size()));
    if (HttpCli2->ResponseCode() == 200) return std::nullopt;
  } catch (const EHttpException &) {
    if (HttpCli2->RequestError() == THttpError::Aborted)
      emit statusChanged(QStringLiteral("Status: Download cancelled"));
    else
      emit statusChanged(
          QStringLiteral("Status: Failed : %1 %2").arg(HttpCli2->ResponseCode()).arg(HttpCli2->ResponseText()));
  } catch (...) {
    // A download the disk could not take is told as that, whatever the
    // client made of the failed write.
    if (file.error() != QFileDevice::NoError) {
      // A failed write is checked before the exception's type, so a full disk is reported as
      // Failed rather than as a download error.
      failed.outcome = Outcome::Failed;
      failed.error = std::make_exception_ptr(
          AppError(QStringLiteral("Unable to write to %1: %2").arg(file.fileName(), file.errorString())));
    } else {
      // Rethrowing inside catch(...) lets the exception be sorted by type.
      try {
        throw;
      } catch (const ESocketException &e) {
        // Told in the status line and, once the update has ended, in the
        // error box too.
        emit statusChanged(QStringLiteral("Status: Failed : ") + e.message());
        failed.error = std::make_exception_ptr(AppError(e.message()));
      } catch (...) {
        failed.error = std::current_exception();
      }
    }
  }
  return failed;
}

// Waiting makes sure the thread has fully ended before it is deleted and unpacked_ is read.
void DatabaseUpdate::unpackEnded() {
  worker_->wait();
  delete worker_;
  worker_ = nullptr;
  if (unpacked_.outcome == Outcome::Cancelled) emit statusChanged(QStringLiteral("Status: Update cancelled"));
  end(unpacked_);
}

void DatabaseUpdate::end(const Result &result) {
  QFile::remove(appPath_ + ArchiveFile);
  running_ = false;
  result_ = result;
  emit runningChanged(false);
  emit finished();
}

// While the worker exists, only the flag stops it. Before that, the download is cancelled at the
// client and ends through its Aborted case.
void DatabaseUpdate::cancel() {
  if (worker_)
    cancelled_ = true;
  else
    HttpCli2->CancelRequest();
}

void DatabaseUpdate::HttpCli2DocData(THttpCli *Sender, const char *, qsizetype) {
  emit statusChanged(QStringLiteral("Status: %1").arg(Sender->ReceivedBytes()));
}
