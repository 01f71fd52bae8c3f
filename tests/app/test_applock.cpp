// One program per application directory, held by the operating system's lock
// on the directory itself: whatever a program that died left behind, the next
// start goes ahead, while a program that is still running, in this process or
// another, keeps every other start out, whatever became of a lock file and
// whichever path names the directory; and a start that can take no lock says
// why and does not go on.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include "app/applock.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"

namespace {

// The box of a start refused beside a running program.
QString refusalText(const QString &appPath) {
  return "Another copy of the program is already running in the folder \"" + appPath +
         "\".\nOnly one copy at a time can use a folder.";
}

// As the answerer lists it.
QString refusal(const QString &appPath) { return "Corvanti: " + refusalText(appPath); }

// As the lock holder prints it, on one line.
QByteArray refusalSaid(const QString &appPath) { return refusalText(appPath).simplified().toLocal8Bit(); }

// The user of an unprivileged program, for whom a folder's permission bits
// count (the tests may run as root, whom they do not hold back).
constexpr uid_t kNobody = 65534;
constexpr int kNoUserExit = 3;
const QByteArray kNoUser = "(this system runs no program as an unprivileged user here)";

// Another program holding the lock on the directory, until it is killed.
class LockHolder {
 public:
  enum class User { Same, Unprivileged };
  explicit LockHolder(const QString &appPath, User user = User::Same) {
    process_.setProgram(QStringLiteral(LOCKHOLDER_PROGRAM));
    process_.setArguments({appPath});
    if (user == User::Unprivileged && ::geteuid() == 0)
      process_.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kNoUserExit);
      });
    process_.start();
  }
  ~LockHolder() { kill(); }
  // Its first line: "held" once it holds the lock, or the box it was
  // refused with; kNoUser when it could not become unprivileged.
  QByteArray said() {
    if (!process_.waitForStarted(10000)) return {};
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(10000))
        return process_.state() == QProcess::NotRunning && process_.exitCode() == kNoUserExit ? kNoUser : QByteArray();
    return process_.readLine().trimmed();
  }
  bool finished() { return process_.waitForFinished(10000); }
  int exitCode() const { return process_.exitCode(); }
  // As a crash would end it: no chance to let go of anything itself.
  void kill() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
};

// The folders' permission bits for a test, given back to their owner when it
// ends so that they can be removed.
class FolderModes {
 public:
  ~FolderModes() {
    for (const QString &folder : changed_) ::chmod(QFile::encodeName(folder).constData(), 0700);
  }
  void set(const QString &folder, mode_t mode) {
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode), 0);
    changed_ << folder;
  }

 private:
  QStringList changed_;
};

}  // namespace

Q_DECLARE_METATYPE(LockHolder::User)

class TestAppLock : public QObject {
  Q_OBJECT

 private slots:
  // What a program of an earlier version, which locked the file
  // "corvanti.lock", left in it however it died (also part way through
  // writing it): none of it blocks a start, and the lock then taken keeps a
  // second start out.
  void leftoverLockFilesDoNotBlock_data() {
    QTest::addColumn<QByteArray>("content");  // null: a FIFO
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    QProcess gone;
    gone.start("true", {});
    gone.waitForFinished();
    const QByteArray deadPid = QByteArray::number(gone.processId());
    QTest::newRow("empty") << QByteArray("");
    const char junk[] = "\xff\xfe junk\r\n\0\x01 no lock at all";
    QTest::newRow("junk") << QByteArray(junk, sizeof junk - 1);
    QTest::newRow("another host's name") << QByteArray("4242\ncorvanti\nother-host.example\n");
    QTest::newRow("this program's own id, another host")
        << QByteArray::number(QCoreApplication::applicationPid()) + "\ncorvanti\nother-host.example\n";
    QTest::newRow("a program that died on this host") << deadPid + "\ncorvanti\n" + host + "\n";
    QTest::newRow("cut off while written") << QByteArray("4242\ncorv");
    QTest::newRow("a FIFO") << QByteArray();
  }
  void leftoverLockFilesDoNotBlock() {
    QFETCH(QByteArray, content);
    TempAppDir app;
    const QString lockFile = app.filePath("corvanti.lock");
    if (content.isNull())
      QCOMPARE(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
    else
      app.writeFile("corvanti.lock", content);
    ScriptedAnswerer answers;

    const auto first = lockApplicationDirectory(app.path());
    QVERIFY(first);
    QCOMPARE(answers.shown(), QStringList{});
    QCOMPARE(lockApplicationDirectory(app.path()), nullptr);
    QCOMPARE(answers.shown(), QStringList{refusal(app.path())});
    // The file is neither read nor written: what it held stays.
    if (!content.isNull()) QCOMPARE(app.readFile("corvanti.lock"), content);
  }

  // A program running in another process keeps the directory; once it is
  // gone, killed without a chance to clean up, the directory is free.
  void aRunningProgramElsewhereIsRefusedUntilItDies() {
    TempAppDir app;
    LockHolder other(app.path());
    QCOMPARE(other.said(), QByteArray("held"));
    ScriptedAnswerer answers;
    QCOMPARE(lockApplicationDirectory(app.path()), nullptr);
    QCOMPARE(answers.shown(), QStringList{refusal(app.path())});

    other.kill();
    answers.clear();
    const QStringList before = app.entries();
    const auto lock = lockApplicationDirectory(app.path());
    QVERIFY(lock);
    QCOMPARE(answers.shown(), QStringList{});
    QCOMPARE(app.entries(), before);  // nothing written there

    // Held here, it keeps the other process out in turn.
    LockHolder later(app.path());
    QCOMPARE(later.said(), refusalSaid(app.path()));
  }

  // A lock given up (its program closed) frees the directory at once.
  void aLockLetGoFreesTheDirectory() {
    TempAppDir app;
    ScriptedAnswerer answers;
    auto lock = lockApplicationDirectory(app.path());
    QVERIFY(lock);
    lock.reset();
    LockHolder other(app.path());
    QCOMPARE(other.said(), QByteArray("held"));
    QCOMPARE(answers.shown(), QStringList{});
  }

  // Nothing a user can do to a lock file, and no folder the program may not
  // write to, lets a second program in beside a running one; nor does
  // naming the folder by another path. With read-only folders both programs
  // run as an unprivileged user, for whom the permission bits count.
  void aSecondProgramIsRefusedWhateverBecameOfTheLockFile_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<LockHolder::User>("user");
    const auto same = LockHolder::User::Same, unprivileged = LockHolder::User::Unprivileged;
    QTest::newRow("lock file deleted while held") << "deleted" << same;
    QTest::newRow("lock file is a folder") << "folder" << same;
    QTest::newRow("lock file is a dangling link") << "dangling link" << same;
    QTest::newRow("the same folder by another path") << "other path" << same;
    QTest::newRow("whole folder read-only") << "read-only" << unprivileged;
    QTest::newRow("only the top folder read-only") << "top read-only" << unprivileged;
  }
  void aSecondProgramIsRefusedWhateverBecameOfTheLockFile() {
    QFETCH(QString, how);
    QFETCH(LockHolder::User, user);
    TempAppDir app;
    FolderModes modes;
    modes.set(app.path(), 0755);
    const QString lockFile = app.filePath("corvanti.lock");
    QString secondPath = app.path();
    if (how == "deleted")
      app.writeFile("corvanti.lock", {});
    else if (how == "folder")
      QVERIFY(QDir().mkdir(lockFile));
    else if (how == "dangling link")
      QVERIFY(QFile::link(app.filePath("gone/nowhere"), lockFile));
    if (how == "read-only")
      for (const QString &folder : app.entries())
        if (QFileInfo(app.filePath(folder)).isDir()) modes.set(app.filePath(folder), 0555);
    if (how.contains("read-only")) modes.set(app.path(), 0555);
    QTemporaryDir elsewhere;
    if (how == "other path") {
      modes.set(elsewhere.path(), 0755);
      secondPath = elsewhere.filePath("link");
      QVERIFY(QFile::link(app.path(), secondPath));
    }

    LockHolder first(app.path(), user);
    const QByteArray said = first.said();
    if (said == kNoUser) QSKIP(kNoUser.constData());
    QCOMPARE(said, QByteArray("held"));
    if (how == "deleted") QVERIFY(QFile::remove(lockFile));
    LockHolder second(secondPath, user);
    QCOMPARE(second.said(), refusalSaid(secondPath));
  }

  // A folder that cannot be opened to lock it: the start says so, naming
  // the folder and the reason, and does not go on without the lock.
  void aStartThatCanTakeNoLockSaysWhy() {
    TempAppDir app;
    FolderModes modes;
    modes.set(app.path(), 0311);  // its files can be written, the folder itself not read
    LockHolder holder(app.path(), LockHolder::User::Unprivileged);
    const QByteArray said = holder.said();
    if (said == kNoUser) QSKIP(kNoUser.constData());
    QCOMPARE(said, "The folder \"" + QFile::encodeName(app.path()) +
                       "\" cannot be locked against a second copy of the program: Permission denied. "
                       "The program does not start.");
    QVERIFY(holder.finished());
    QCOMPARE(holder.exitCode(), 1);
  }
};

QTEST_MAIN(TestAppLock)
#include "test_applock.moc"
