#include "workbench/update/databaseupdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>

#include "platform/errors.h"
#include "platform/httpcli.h"
#include "workbench/update/rar/libarchiverar.h"
#include "workbench/update/rar/trar.h"
#include "workbench/update/stagedinstall.h"
#include "workbench/update/updateentries.h"

const QString DatabaseUpdate::UpdatePath = QStringLiteral("/morvane/ultrane.mvc");
const QString DatabaseUpdate::ArchiveFile = QStringLiteral("/data/ultrane.mvc");

namespace {

QString unableToWrite(const QString &path) { return QStringLiteral("Unable to write to ") + path; }

// The downloaded archive. A block is written whole or not at all, so a
// write that fails part way (a full disk) leaves its reason in errorString().
class DownloadFile : public QFile {
 public:
  using QFile::QFile;

 protected:
  qint64 writeData(const char *data, qint64 len) override {
    qint64 done = 0;
    while (done < len) {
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
      rules_(std::make_unique<UpdateEntryRules>(rar::defaultLibrary())),
      appPath_(appPath) {
  RAR1 = new TRAR(this, rules_.get());
  // An archive on a slow line may take longer than any overall limit; a
  // server that stops sending still ends the download by the idle time-out.
  HttpCli2->Deadline = 0;
  HttpCli2->OnDocData = [this](THttpCli *Sender, const char *Buffer, qsizetype Len) {
    HttpCli2DocData(Sender, Buffer, Len);
  };
  RAR1->OnExtracting = [this](TRAR *Sender, const rar::RARHeaderData &eFile) { RAR1Extracting(Sender, eFile); };
  RAR1->OnProcessData = [this](TRAR *Sender, const char *Addr, int BlockSize, qint64 Position) {
    return RAR1ProcessData(Sender, Addr, BlockSize, Position);
  };
}

DatabaseUpdate::~DatabaseUpdate() = default;

DatabaseUpdate::Result DatabaseUpdate::run(const QString &updateServer) {
  const QString archive = appPath_ + ArchiveFile;
  DownloadFile file(archive);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(archive, file.errorString()));
  running_ = true;
  const struct Finish {
    DatabaseUpdate *self;
    QFile &file;
    ~Finish() {
      self->HttpCli2->BodyStream = nullptr;
      file.remove();
      self->running_ = false;
    }
  } finish{this, file};

  HttpCli2->URL = updateServer + UpdatePath;
  HttpCli2->BodyStream = &file;
  HttpCli2->MaxBodyBytes = DownloadCap;
  emit downloadingChanged(true);
  emit statusChanged(QStringLiteral("Status: Loading"));
  Result result;
  bool clean = false;
  try {
    HttpCli2->FetchGet();
    clean = true;
    emit statusChanged(QStringLiteral("Status: Received %1 bytes").arg(file.size()));
  } catch (const EHttpException &) {
    emit statusChanged(
        QStringLiteral("Status: Failed : %1 %2").arg(HttpCli2->ResponseCode()).arg(HttpCli2->ResponseText()));
  } catch (...) {
    // A download the disk could not take is told as that, whatever the
    // client made of the failed write.
    if (file.error() != QFileDevice::NoError) {
      result.outcome = Outcome::Failed;
      result.error = std::make_exception_ptr(AppError(unableToWrite(archive) + ": " + file.errorString()));
    } else {
      try {
        throw;
      } catch (const ESocketException &e) {
        emit statusChanged(QStringLiteral("Status: Failed : ") + e.message());
        result.outcome = Outcome::NoConnection;
        result.reason = e.message();
      } catch (...) {
        result.error = std::current_exception();
      }
    }
  }
  emit downloadingChanged(false);
  HttpCli2->BodyStream = nullptr;
  file.close();
  if (!clean || HttpCli2->ResponseCode() != 200) return result;

  emit statusChanged(QStringLiteral("Status: Extracting"));
  emit extractingStarted();
  try {
    result.outcome = unpack(archive) ? Outcome::Complete : Outcome::Corrupted;
  } catch (...) {
    result.outcome = Outcome::Failed;
    result.error = std::current_exception();
  }
  return result;
}

// The test reads every entry before anything is unpacked; the entries are
// unpacked into a staging folder in the application directory, so nothing is
// installed unless every entry could be, and then all of them are installed
// together.
bool DatabaseUpdate::unpack(const QString &archive) {
  RAR1->ArchiveName = archive;
  rules_->UnpackedCap = UnpackedCap;
  if (!RAR1->Test()) return false;
  QTemporaryDir staging(appPath_ + QStringLiteral("/.update-XXXXXX"));
  if (!staging.isValid()) throw AppError(unableToWrite(appPath_));
  // Once the install starts, it alone decides when the folder goes.
  staging.setAutoRemove(false);
  const QString stagingName = QFileInfo(staging.path()).fileName();
  RAR1->TargetDir = staging.path() + QLatin1String(StagedEntriesFolder);
  if (!QDir().mkdir(RAR1->TargetDir)) {
    staging.remove();
    throw AppError(unableToWrite(staging.path()));
  }
  unpackedBytes_ = 0;
  const bool extracted = RAR1->Extract();
  RAR1->TargetDir.clear();
  if (!extracted) {
    staging.remove();
    return false;
  }
  return installStagedFiles(appPath_, stagingName);
}

void DatabaseUpdate::cancel() { HttpCli2->CancelRequest(); }

void DatabaseUpdate::HttpCli2DocData(THttpCli *Sender, const char *, qsizetype) {
  emit statusChanged(QStringLiteral("Status: %1").arg(Sender->ReceivedBytes()));
}

void DatabaseUpdate::RAR1Extracting(TRAR *, const rar::RARHeaderData &eFile) {
  barShift_ = 0;
  while ((eFile.UnpSize >> barShift_) > INT_MAX) ++barShift_;
  emit barRangeChanged(int(eFile.UnpSize >> barShift_));
}

// Answering 0 cancels the unpacking, which then fails as a whole.
int DatabaseUpdate::RAR1ProcessData(TRAR *, const char *, int BlockSize, qint64 Position) {
  unpackedBytes_ += BlockSize;
  if (unpackedBytes_ > UnpackedCap) return 0;
  emit barPositionChanged(int(qMin<qint64>(Position >> barShift_, INT_MAX)));
  return 1;
}
