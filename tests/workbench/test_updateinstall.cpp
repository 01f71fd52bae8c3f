// Installing the files an update staged: all of them or none, whether a step
// fails in the program or the program is killed after it and started again.
// The killed program is this test run again as a child, told by an
// environment variable after which step to die.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <functional>

#include "platform/errors.h"
#include "tests/support/tempappdir.h"
#include "workbench/update/installjournal.h"
#include "workbench/update/stagedinstall.h"
#include "workbench/update/updateleftovers.h"

namespace {

const QString kStaging = QStringLiteral(".update-k1ll3d");
const char kDieAfterStep[] = "CORVANTI_TEST_DIE_AFTER_STEP";

// Old databases, and a staging folder with new ones, one of them in a
// folder the install has to make.
void prepare(const TempAppDir &app) {
  app.writeFile("data/data.mvc", "old sites");
  app.writeFile("data/engines.mvc", "old engines");
  app.writeFile(kStaging + "/new/data/data.mvc", "new sites");
  app.writeFile(kStaging + "/new/data/engines.mvc", "new engines");
  app.writeFile(kStaging + "/new/data/extra/added.mvc", "added");
}

// Every folder and file under the application directory with its bytes.
using Tree = QMap<QString, QByteArray>;
Tree tree(const TempAppDir &app) {
  Tree out;
  QDirIterator it(app.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next().mid(app.path().size() + 1);
    out[path] = it.fileInfo().isDir() ? QByteArray("folder") : app.readFile(path);
  }
  return out;
}

// The tree before the install and after a whole one.
Tree oldTree() {
  TempAppDir app;
  prepare(app);
  QDir(app.filePath(kStaging)).removeRecursively();
  return tree(app);
}

Tree newTree() {
  Tree t = oldTree();
  t["data/data.mvc"] = "new sites";
  t["data/engines.mvc"] = "new engines";
  t["data/extra"] = "folder";
  t["data/extra/added.mvc"] = "added";
  return t;
}

// The child: installs the staged files of the application directory it is
// given and dies after the step it is told.
int installAndDie(const QString &appPath, int dieAfter) {
  int step = 0;
  const bool installed = installStagedFiles(appPath, kStaging, [&] {
    if (step++ == dieAfter) ::raise(SIGKILL);
  });
  return installed ? 0 : 1;
}

// Makes the journal unreadable.
using Damage = std::function<void(const TempAppDir &)>;

}  // namespace

Q_DECLARE_METATYPE(Damage)

class TestUpdateInstall : public QObject {
  Q_OBJECT

 private slots:
  // A step that fails puts everything back before the error goes on.
  void failureAtEveryStep() {
    const Tree before = oldTree();
    for (int failAt = 0;; ++failAt) {
      TempAppDir app;
      prepare(app);
      int step = 0;
      bool failed = false;
      try {
        QVERIFY(installStagedFiles(app.path(), kStaging, [&] {
          if (step++ == failAt) throw AppError(QStringLiteral("Unable to write to the disk"));
        }));
      } catch (const AppError &) {
        failed = true;
      }
      if (!failed) {
        QVERIFY2(failAt > 5, "every step was tried");
        QCOMPARE(tree(app), newTree());
        break;
      }
      QCOMPARE(tree(app), before);
    }
  }

  // Killed after any step, the next start leaves the old databases or the
  // new ones, never some of each, and nothing of the install behind.
  void killAtEveryStep() {
    const Tree before = oldTree(), after = newTree();
    int olds = 0, news = 0;
    for (int dieAfter = 0;; ++dieAfter) {
      TempAppDir app;
      prepare(app);
      QProcess child;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(kDieAfterStep, QString::number(dieAfter));
      child.setProcessEnvironment(env);
      child.start(QCoreApplication::applicationFilePath(), {app.path()});
      QVERIFY(child.waitForFinished(60000));
      const bool killed = child.exitStatus() == QProcess::CrashExit;
      clearUpdateLeftovers(app.path());
      const Tree now = tree(app);
      QVERIFY2(now == before || now == after, qPrintable(QStringLiteral("killed after step %1").arg(dieAfter)));
      ++(now == before ? olds : news);
      if (!killed) {
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(now, after);
        break;
      }
    }
    QVERIFY(olds > 2);
    QVERIFY(news > 1);
  }

  // A replaced file that cannot be put back at start-up is told; the journal
  // and the kept files stay, and a later start finishes the undo once the
  // way is clear.
  void anUndoThatFailsIsToldAndTriedAgain() {
    TempAppDir app;
    app.writeFile("data/data.mvc/in-the-way", "x");
    app.writeFile(kStaging + "/old/data/data.mvc", "old sites");
    app.writeFile("data/engines.mvc", "new engines");
    app.writeFile(kStaging + "/old/data/engines.mvc", "old engines");
    InstallJournal journal;
    journal.staging = kStaging;
    journal.files = {{"data/data.mvc", true}, {"data/engines.mvc", true}};
    journal.write(app.path());
    QString told;
    try {
      clearUpdateLeftovers(app.path());
    } catch (const AppError &e) {
      told = e.message();
    }
    QCOMPARE(told, "A database update was cut short and could not be undone: " + app.filePath("data/data.mvc") +
                       ": Is a directory. The files it replaced are kept in " + app.filePath(kStaging) +
                       " (data/data.mvc), and the next start tries again.");
    QVERIFY(QFile::exists(app.path() + InstallJournal::FileName));
    QCOMPARE(app.readFile(kStaging + "/old/data/data.mvc"), QByteArray("old sites"));
    QCOMPARE(app.readFile("data/engines.mvc"), QByteArray("old engines"));

    QVERIFY(QDir(app.filePath("data/data.mvc")).removeRecursively());
    clearUpdateLeftovers(app.path());
    QCOMPARE(app.readFile("data/data.mvc"), QByteArray("old sites"));
    QCOMPARE(app.readFile("data/engines.mvc"), QByteArray("old engines"));
    QVERIFY(!QFile::exists(app.path() + InstallJournal::FileName));
    QVERIFY(!QFileInfo::exists(app.filePath(kStaging)));
  }

  // A journal that cannot be read may belong to any staging folder, and
  // its folder holds the only copies of the files already replaced: start
  // after start, everything stays as it is and the user is told where those
  // files are. Once the journal can be read, the next start undoes the
  // install.
  void aJournalThatCannotBeReadKeepsTheReplacedFiles_data() {
    QTest::addColumn<Damage>("damage");
    const auto write = [](const QByteArray &text) {
      return Damage([text](const TempAppDir &app) { app.writeFile(InstallJournal::FileName.mid(1), text); });
    };
    QTest::newRow("junk") << write("\x01\x02 not a journal\n");
    QTest::newRow("empty") << write({});
    QTest::newRow("a path outside") << write("staging " + kStaging.toLatin1() + "\nreplace ../data.mvc\n");
    QTest::newRow("a folder in its place") << Damage([](const TempAppDir &app) {
      QVERIFY(QDir(app.path()).mkdir(InstallJournal::FileName.mid(1)));
    });
  }
  void aJournalThatCannotBeReadKeepsTheReplacedFiles() {
    QFETCH(Damage, damage);
    TempAppDir app;
    // Cut short after the new FFA database went in.
    app.writeFile("data/data.mvc", "new sites");
    app.writeFile(kStaging + "/old/data/data.mvc", "old sites");
    app.writeFile("data/engines.mvc", "old engines");
    app.writeFile(kStaging + "/new/data/engines.mvc", "new engines");
    app.writeFile(".update-b0ther/new/data/data.mvc", "a download that was killed");
    damage(app);
    const Tree before = tree(app);
    for (int start = 1; start <= 2; ++start) {
      QString told;
      try {
        clearUpdateLeftovers(app.path());
      } catch (const AppError &e) {
        told = e.message();
      }
      QCOMPARE(told, "A database update was cut short and could not be undone: its journal " + app.path() +
                         InstallJournal::FileName + " cannot be read. The files it replaced are kept in " +
                         app.filePath(".update-b0ther") + ", " + app.filePath(kStaging) +
                         " (data/data.mvc), and the next start tries again.");
      QCOMPARE(tree(app), before);
    }

    const QString journalPath = app.path() + InstallJournal::FileName;
    QFile::remove(journalPath);
    QDir(journalPath).removeRecursively();
    QVERIFY(!QFileInfo::exists(journalPath));
    InstallJournal journal;
    journal.staging = kStaging;
    journal.files = {{"data/data.mvc", true}, {"data/engines.mvc", true}};
    journal.write(app.path());
    clearUpdateLeftovers(app.path());
    QCOMPARE(app.readFile("data/data.mvc"), QByteArray("old sites"));
    QCOMPARE(app.readFile("data/engines.mvc"), QByteArray("old engines"));
    QCOMPARE(app.entries(), (QStringList{"data", "help", "reports"}));
  }

  // Staging folders and the downloaded archive go at start-up; other hidden
  // names stay.
  void leftoversAreSwept() {
    TempAppDir app;
    app.writeFile("data/data.mvc", "sites");
    app.writeFile("data/ultrane.mvc", "Rar!");
    app.writeFile(".update-abc123/new/data/data.mvc", QByteArray(1000, 'x'));
    app.writeFile(".update-zyx987/old/data/data.mvc", "old");
    app.writeFile(".update-notes", "mine");
    app.writeFile(".update-toolong/keep", "mine");
    clearUpdateLeftovers(app.path());
    QCOMPARE(app.entries(), (QStringList{".update-notes", ".update-toolong", "data", "help", "reports"}));
    QCOMPARE(app.entries("data"), (QStringList{"custom", "data.mvc", "html", "meta", "session"}));
  }

  // The install needs a file to install.
  void nothingToInstall() {
    TempAppDir app;
    app.writeFile("data/data.mvc", "sites");
    QVERIFY(QDir().mkpath(app.filePath(kStaging + "/new/data/empty")));
    QVERIFY(!installStagedFiles(app.path(), kStaging));
    QCOMPARE(app.entries(), (QStringList{"data", "help", "reports"}));
    QCOMPARE(app.entries("data"), (QStringList{"custom", "data.mvc", "html", "meta", "session"}));
  }
};

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsSet(kDieAfterStep) && argc > 1)
    return installAndDie(QString::fromLocal8Bit(argv[1]), qEnvironmentVariableIntValue(kDieAfterStep));
  QCoreApplication app(argc, argv);
  TestUpdateInstall test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_updateinstall.moc"
