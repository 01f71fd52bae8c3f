#include "databaseupdate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>

#include "errors.h"
#include "httpcli.h"
#include "trar.h"

const QString DatabaseUpdate::UpdatePath = QStringLiteral("/morvane/ultrane.mvc");
const QString DatabaseUpdate::ArchiveFile = QStringLiteral("/data/ultrane.mvc");

namespace {

QString unableToWrite(const QString &path) { return QStringLiteral("Unable to write to ") + path; }

// Moves every file unpacked under `staging` to the same place under `root`.
// Everything is checked before the first file moves, so a folder in the way
// of a file (or the other way round) changes nothing.
void moveIntoPlace(const QString &staging, const QString &root) {
  QStringList folders, files;
  QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = it.next().mid(staging.size());
    (it.fileInfo().isDir() ? folders : files) << relative;
  }
  for (const QString &folder : folders)
    if (QFileInfo target(root + folder); target.exists() && !target.isDir())
      throw AppError(unableToWrite(root + folder));
  for (const QString &file : files)
    if (QFileInfo(root + file).isDir()) throw AppError(unableToWrite(root + file));
  for (const QString &folder : folders)
    if (!QDir().mkpath(root + folder)) throw AppError(unableToWrite(root + folder));
  for (const QString &file : files) {
    // rename() replaces a file of that name in one step.
    if (std::rename(QFile::encodeName(staging + file).constData(), QFile::encodeName(root + file).constData()) != 0)
      throw AppError(unableToWrite(root + file));
  }
}

}  // namespace

DatabaseUpdate::DatabaseUpdate(const QString &appPath, QObject *parent)
    : QObject(parent), HttpCli2(new THttpCli(this)), RAR1(new TRAR(this)), appPath_(appPath) {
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
  QFile file(archive);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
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
  } catch (const ESocketException &e) {
    emit statusChanged(QStringLiteral("Status: Failed : ") + e.message());
    result.outcome = Outcome::NoConnection;
    result.reason = e.message();
  } catch (...) {
    result.error = std::current_exception();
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

bool DatabaseUpdate::unpack(const QString &archive) {
  RAR1->ArchiveName = archive;
  if (!RAR1->Test()) return false;
  const QTemporaryDir staging(appPath_ + QStringLiteral("/.update-XXXXXX"));
  if (!staging.isValid()) throw AppError(unableToWrite(appPath_));
  RAR1->TargetDir = staging.path();
  unpackedBytes_ = 0;
  const bool extracted = RAR1->Extract();
  RAR1->TargetDir.clear();
  if (!extracted) return false;
  moveIntoPlace(staging.path(), appPath_);
  return true;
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
