// One program per application directory, held by the operating system's lock
// on "corvanti.lock": whatever a program that died left in the file, the next
// start goes ahead, while a program that is still running, in this process or
// another, keeps every other start out.

#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <sys/stat.h>
#include <csignal>

#include "app/applock.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"

namespace {

QString refusal(const QString &appPath) {
  return "Corvanti: Another copy of the program is already running in the folder \"" + appPath +
         "\".\nOnly one copy at a time can use a folder.";
}

// Another program holding the lock on the directory, until it is killed.
class LockHolder {
 public:
  explicit LockHolder(const QString &appPath) {
    process_.setProgram(QStringLiteral(LOCKHOLDER_PROGRAM));
    process_.setArguments({appPath});
    process_.start();
  }
  ~LockHolder() { kill(); }
  // Its first line: "held" once it holds the lock, or the box it was
  // refused with.
  QByteArray said() {
    if (!process_.waitForStarted(10000)) return {};
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(10000)) return {};
    return process_.readLine().trimmed();
  }
  // As a crash would end it: no chance to let go of anything itself.
  void kill() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
};

}  // namespace

class TestAppLock : public QObject {
  Q_OBJECT

 private slots:
  // What a program that died left as the lock file, however it died (also
  // part way through writing it): none of it blocks a start, and the lock
  // then taken keeps a second start out.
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
    // The file is only locked, never written: what it held stays.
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
    const auto lock = lockApplicationDirectory(app.path());
    QVERIFY(lock);
    QCOMPARE(answers.shown(), QStringList{});
    QVERIFY(QFile::exists(app.filePath("corvanti.lock")));

    // Held here, it keeps the other process out in turn.
    LockHolder later(app.path());
    QCOMPARE(later.said(), "Another copy of the program is already running in the folder \"" +
                               app.path().toLocal8Bit() + "\". Only one copy at a time can use a folder.");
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
};

QTEST_MAIN(TestAppLock)
#include "test_applock.moc"
