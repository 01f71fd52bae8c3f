// The database update against the fake web server: the update box's texts
// and boxes, what lands in the application directory and what stays as it
// was, the progress bar, Cancel while the archive downloads or unpacks, and
// the load offered at the end.

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

#include "platform/gui/errorsink.h"
#include "platform/httpcli.h"
#include "tests/support/fakeserver.h"
#include "tests/support/fakeworkbenchlink.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/rarbuilder.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "workbench/update/databaseupdate.h"
#include "workbench/update/rar/trar.h"
#include "workbench/update/updateunpack.h"
#include "workbench/window/updatebox.h"

using rarbuild::Entry;

namespace {

const QString kNoUpdate = QStringLiteral("No Update: No Update Available at this time... Please try again later.");
const QString kQuestion =
    QStringLiteral("Update Complete: Update Complete.\n Do you wish to Load the updated database  ?");

// The workbench as the box sees it: counts the loads and keeps what the
// FFA database held at each.
class FakeLink : public FakeWorkbenchLink {
 public:
  explicit FakeLink(const TempAppDir &app) : app_(app) { path = app.path(); }
  QList<QByteArray> loads;

  void loadAllEngines() override { loads << app_.readFile("data/data.mvc"); }

 private:
  const TempAppDir &app_;
};

// An application directory with old databases and the settings file naming
// the fake server, the update box on it, and a current directory of its own
// that must stay empty.
struct Bench {
  TempAppDir app;
  QTemporaryDir elsewhere;
  QString startDir = QDir::currentPath();
  fake::FakeServer server;
  FakeLink link{app};
  ScriptedAnswerer answers;
  std::unique_ptr<TUpdateBox> box;
  QList<bool> buttonStates;  // the workbench's "DB Update", as the box sets it

  Bench() {
    QVERIFY(server.listen());
    app.writeFile("corvanti.ini", "[Settings]\r\nUpdateServer=" + server.url().toLatin1() + "\r\n");
    app.writeFile("data/data.mvc", "old sites");
    app.writeFile("data/engines.mvc", "old engines");
    QDir::setCurrent(elsewhere.path());
    box = std::make_unique<TUpdateBox>(link);
    QObject::connect(box.get(), &TUpdateBox::updateButtonEnabled, [this](bool on) { buttonStates << on; });
  }
  ~Bench() { QDir::setCurrent(startDir); }

  void serve(const fake::Reply &reply) { server.route("GET", "/morvane/ultrane.mvc", reply); }
  void serveArchive(const QByteArray &archive) {
    fake::Reply reply = fake::Reply::text(200, "OK", archive, "application/octet-stream");
    serve(reply);
  }
  // "DB Update" pressed, as the program does it (inside its guard), and the
  // update left to run to its end.
  void click() {
    guard([this] { box->UpdateButtonClick(); });
    QTRY_VERIFY_WITH_TIMEOUT(!box->Update->running(), 30000);
  }

  // What every way out leaves: no archive, no staging folder, no journal,
  // nothing in the current directory, the box and its bar hidden.
  void verifyCleanEnd() const {
    QVERIFY(!QFile::exists(app.filePath("data/ultrane.mvc")));
    QCOMPARE(app.entries(), (QStringList{"corvanti.ini", "data", "help", "reports"}));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    QVERIFY(box->isHidden());
    QVERIFY(box->UpdateBar1->isHidden());
    QVERIFY(!box->UpdateAbort->isEnabled());
  }
};

QByteArray updateArchive() {
  return rarbuild::rar4({Entry::directory("data"), Entry::file("data\\data.mvc", "new sites"),
                         Entry::file("data/engines.mvc", "new engines")});
}

using Setup = std::function<void(Bench &)>;

QString corrupted() { return QGuiApplication::applicationDisplayName() + QStringLiteral(": Archive is corrupted"); }

// The error box that follows the end of an update whose download failed
// without an answer.
QString socketError(const QString &reason) { return QGuiApplication::applicationDisplayName() + ": " + reason; }

// An error box about a path in the application directory ("%1" until the
// directory is known).
QString writeError(const QString &relative, const QString &reason) {
  return QGuiApplication::applicationDisplayName() + ": Unable to write to %1/" + relative + ": " + reason;
}

}  // namespace

Q_DECLARE_METATYPE(Setup)

class TestUpdate : public QObject {
  Q_OBJECT

 private slots:
  void outcomes_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("sites");  // data/data.mvc afterwards
    QTest::addColumn<int>("loads");

    QTest::newRow("404") << Setup([](Bench &b) { b.serve(fake::Reply::text(404, "Not Found", "gone")); })
                         << "Status: Failed : 404 Not Found" << QStringList{kNoUpdate} << QByteArray("old sites") << 0;
    QTest::newRow("204") << Setup([](Bench &b) { b.serve(fake::Reply::text(204, "No Content", {})); })
                         << "Status: Received 0 bytes" << QStringList{kNoUpdate} << QByteArray("old sites") << 0;
    QTest::newRow("302") << Setup([](Bench &b) { b.serve(fake::Reply::redirect("/elsewhere")); })
                         << "Status: Received 0 bytes" << QStringList{kNoUpdate} << QByteArray("old sites") << 0;
    QTest::newRow("200, not an archive") << Setup([](Bench &b) {
      b.serve(fake::Reply::text(200, "OK", "<html>Moved</html>"));
    }) << "Status: Extracting" << QStringList{corrupted()}
                                         << QByteArray("old sites") << 0;
    QTest::newRow("200, bad CRC in the second entry") << Setup([](Bench &b) {
      Entry bad = Entry::file("data/data.mvc", "new sites");
      bad.crc = 1;
      b.serveArchive(rarbuild::rar5({Entry::file("data/engines.mvc", "new engines"), bad}));
    }) << "Status: Extracting" << QStringList{corrupted()}
                                                      << QByteArray("old sites") << 0;
    QTest::newRow("200, an entry climbing out") << Setup([](Bench &b) {
      b.serveArchive(rarbuild::rar4({Entry::file("data/data.mvc", "new sites"), Entry::file("..\\evil", "x")}));
    }) << "Status: Extracting" << QStringList{corrupted()}
                                                << QByteArray("old sites") << 0;
    QTest::newRow("200, more unpacked than allowed") << Setup([](Bench &b) {
      b.box->Update->UnpackedCap = 15;
      b.serveArchive(updateArchive());
    }) << "Status: Extracting" << QStringList{corrupted()}
                                                     << QByteArray("old sites") << 0;
    QTest::newRow("a download past its cap") << Setup([](Bench &b) {
      b.box->Update->DownloadCap = 1000;
      b.serveArchive(rarbuild::rar4({Entry::file("data/data.mvc", QByteArray(5000, 's'))}));
    }) << "Status: Failed : 404 Connection aborted on request"
                                             << QStringList{kNoUpdate} << QByteArray("old sites") << 0;
    QTest::newRow("200, a folder in the way") << Setup([](Bench &b) {
      b.app.writeFile("data/sub/keep", "kept");
      b.serveArchive(rarbuild::rar4({Entry::file("data/data.mvc", "new sites"), Entry::file("data/sub", "x")}));
    }) << "Status: Extracting" << QStringList{writeError("data/sub", "Is a directory")}
                                              << QByteArray("old sites") << 0;
    QTest::newRow("200, a file in the way") << Setup([](Bench &b) {
      b.app.writeFile("data/sub", "kept");
      b.serveArchive(rarbuild::rar5({Entry::file("data/data.mvc", "new sites"), Entry::file("data/sub/new.mvc", "x")}));
    }) << "Status: Extracting" << QStringList{writeError("data/sub", "Not a directory")}
                                            << QByteArray("old sites") << 0;
    // Entries that must not be installed; the others of the archive are not
    // installed either.
    const QList<std::pair<const char *, QByteArray>> refused{
        {"a hard link", rarbuild::rar5({Entry::file("data/engines.mvc", "new engines"),
                                        Entry::hardLink("data/data.mvc", "data/engines.mvc")})},
        {"a file copy", rarbuild::rar5({Entry::file("data/engines.mvc", "new engines"),
                                        Entry::fileCopy("data/data.mvc", "data/engines.mvc")})},
        {"a symbolic link", rarbuild::rar4({Entry::file("data/engines.mvc", "new engines"),
                                            Entry::symlink("data/data.mvc", "engines.mvc")})},
        {"an entry outside data", rarbuild::rar4({Entry::file("data/data.mvc", "new sites"),
                                                  Entry::file("corvanti.ini", "[Settings]\r\nUpdateServer=x\r\n")})},
        {"a name too long",
         rarbuild::rar5({Entry::file("data/data.mvc", "new sites"), Entry::file("data/" + QByteArray(250, 'n'), "x")})},
        {"a path too long",
         rarbuild::rar5({Entry::file("data/data.mvc", "new sites"),
                         Entry::file("data/" + QByteArray(100, 'a') + "/" + QByteArray(100, 'b'), "x")})},
        {"the download's own name",
         rarbuild::rar4({Entry::file("data/data.mvc", "new sites"), Entry::file("data/ultrane.mvc", "x")})},
        {"a path too deep",
         rarbuild::rar4({Entry::file("data/data.mvc", "new sites"), Entry::file("data/1/2/3/4/5/6/7/8.mvc", "x")})},
        {"a size other than declared",
         [] {
           Entry wrong = Entry::file("data/data.mvc", "new sites");
           wrong.unpackedSize = 5000;
           return rarbuild::rar5({Entry::file("data/engines.mvc", "new engines"), wrong});
         }()},
        {"an empty archive",
         [] {
           rarbuild::Options cut;
           cut.endBlock = false;
           return rarbuild::rar5({}, cut);
         }()},
        {"folders only", rarbuild::rar4({Entry::directory("data"), Entry::directory("data/new")})},
        {"no site database", rarbuild::rar4({Entry::directory("data"), Entry::file("data/notes.txt", "notes")})},
    };
    for (const auto &row : refused) {
      const QByteArray archive = row.second;
      QTest::addRow("200, %s", row.first) << Setup([archive](Bench &b) { b.serveArchive(archive); })
                                          << "Status: Extracting" << QStringList{corrupted()} << QByteArray("old sites")
                                          << 0;
    }
    QTest::newRow("200, Yes") << Setup([](Bench &b) {
      b.serveArchive(updateArchive());
      b.answers.answerYes();
    }) << "Status: Extracting" << QStringList{kQuestion}
                              << QByteArray("new sites") << 1;
    QTest::newRow("200, No") << Setup([](Bench &b) { b.serveArchive(updateArchive()); }) << "Status: Extracting"
                             << QStringList{kQuestion} << QByteArray("new sites") << 0;
    QTest::newRow("200, Yes while a submission runs")
        << Setup([](Bench &b) {
             b.serveArchive(updateArchive());
             b.answers.answerYes();
             b.link.active = true;
           })
        << "Status: Extracting"
        << QStringList{kQuestion,
                       "Update Complete: The updated database can not be loaded while a submission is "
                       "running. Select \"All Engines\" when the submission has ended."}
        << QByteArray("new sites") << 0;
  }
  void outcomes() {
    QFETCH(Setup, setup);
    QFETCH(QString, status);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, sites);
    QFETCH(int, loads);
    Bench b;
    setup(b);
    const QStringList dataFolder = b.app.entries("data");
    b.click();
    QCOMPARE(b.box->InfoLabel->text(), status);
    QCOMPARE(b.app.entries("data"), dataFolder);
    QCOMPARE(b.app.readFile("corvanti.ini"), "[Settings]\r\nUpdateServer=" + b.server.url().toLatin1() + "\r\n");
    for (QString &text : shown)
      if (text.contains("%1")) text = text.arg(b.app.path());
    QCOMPARE(b.answers.shown(), shown);
    QCOMPARE(b.app.readFile("data/data.mvc"), sites);
    QCOMPARE(b.app.readFile("data/engines.mvc"), sites == "old sites" ? "old engines" : "new engines");
    QCOMPARE(b.link.loads, QList<QByteArray>(loads, "new sites"));
    QCOMPARE(b.buttonStates, (QList<bool>{false, true}));
    QCOMPARE(b.server.requests().size(), 1);
    QCOMPARE(b.server.requests()[0].target, QByteArray("/morvane/ultrane.mvc"));
    b.verifyCleanEnd();
  }

  // "Cancel" works while the download waits: the first bytes are shown, the
  // rest never comes.
  void cancelDuringTheDownload() {
    Bench b;
    fake::Reply slow = fake::Reply::text(200, "OK", QByteArray(1000, 'x'));
    slow.chunks = {100};
    slow.chunkDelayMs = 60000;
    b.serve(slow);
    QStringList statuses;
    QObject::connect(b.box->Update, &DatabaseUpdate::statusChanged, [&](const QString &text) {
      statuses << text;
      if (text == "Status: 100") b.box->UpdateAbort->click();
    });
    b.click();
    QCOMPARE(statuses, (QStringList{"Status: Loading", "Status: 100", "Status: Download cancelled"}));
    QCOMPARE(b.answers.shown(), QStringList{kNoUpdate});
    b.verifyCleanEnd();
  }

  // "Cancel" works while the archive is unpacked: the unpacking runs beside
  // the window, which takes the click in the middle of an entry, and nothing
  // is installed. The unpacking waits for the click, so an unpacking that
  // held the window would fail here, not hang.
  void cancelDuringTheExtraction() {
    Bench b;
    b.serveArchive(rarbuild::rar5(
        {Entry::file("data/data.mvc", "new sites"), Entry::file("data/engines.mvc", QByteArray(300000, 'e'))}));
    TRAR *rar = b.box->Update->Unpack->RAR1.get();
    const auto unpackBlock = rar->OnProcessData;
    QSemaphore clicked;
    bool clickedInTime = false;
    int blocks = 0;
    rar->OnProcessData = [&](TRAR *sender, const char *addr, int size, qint64 position) {
      if (++blocks == 2) {
        QMetaObject::invokeMethod(
            b.box.get(),
            [&] {
              b.box->UpdateAbort->click();
              clicked.release();
            },
            Qt::QueuedConnection);
        clickedInTime = clicked.tryAcquire(1, 10000);
      }
      return unpackBlock(sender, addr, size, position);
    };
    QStringList statuses;
    QObject::connect(b.box->Update, &DatabaseUpdate::statusChanged, [&](const QString &text) { statuses << text; });
    b.click();
    QVERIFY(clickedInTime);
    QCOMPARE(blocks, 2);
    QCOMPARE(statuses.mid(statuses.size() - 2), (QStringList{"Status: Extracting", "Status: Update cancelled"}));
    QCOMPARE(b.answers.shown(), QStringList{});
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    QCOMPARE(b.app.readFile("data/engines.mvc"), QByteArray("old engines"));
    QCOMPARE(b.buttonStates, (QList<bool>{false, true}));
    b.verifyCleanEnd();
  }

  // The program closing while the archive is unpacked (the box goes with
  // it): the unpacking is cancelled and waited for, and leaves the
  // databases all old or all new, and nothing of the update behind.
  void closedDuringTheExtraction() {
    Bench b;
    b.serveArchive(rarbuild::rar5(
        {Entry::file("data/data.mvc", "new sites"), Entry::file("data/engines.mvc", QByteArray(4 << 20, 'e'))}));
    TRAR *rar = b.box->Update->Unpack->RAR1.get();
    const auto unpackBlock = rar->OnProcessData;
    std::atomic<int> blocks = 0;
    rar->OnProcessData = [&](TRAR *sender, const char *addr, int size, qint64 position) {
      if (++blocks == 2)
        QMetaObject::invokeMethod(qApp, [&] { b.box.reset(); }, Qt::QueuedConnection);
      else
        QThread::msleep(2);
      return unpackBlock(sender, addr, size, position);
    };
    guard([&] { b.box->UpdateButtonClick(); });
    QTRY_VERIFY_WITH_TIMEOUT(!b.box, 30000);
    QVERIFY(blocks >= 2);
    const QByteArray sites = b.app.readFile("data/data.mvc");
    QVERIFY(sites == "old sites" || sites == "new sites");
    QCOMPARE(b.app.readFile("data/engines.mvc").size(), sites == "old sites" ? 11 : 4 << 20);
    QCOMPARE(b.app.entries(), (QStringList{"corvanti.ini", "data", "help", "reports"}));
    QVERIFY(!QFile::exists(b.app.filePath("data/ultrane.mvc")));
  }

  // A large archive on a slow line arrives, however long it takes; a server
  // that sends too little ends the download by the low-speed limit (here
  // 1 KiB in 1 s), one that stops sending by the idle time-out, and nothing
  // is installed.
  void slowDownloadsArriveAndTricklingOnesEnd_data() {
    QTest::addColumn<qsizetype>("chunk");  // bytes sent every 50 ms
    QTest::addColumn<bool>("arrives");
    QTest::newRow("40 KB/s, for longer than the window") << qsizetype(2000) << true;
    QTest::newRow("20 bytes/s") << qsizetype(1) << false;
  }
  void slowDownloadsArriveAndTricklingOnesEnd() {
    QFETCH(qsizetype, chunk);
    QFETCH(bool, arrives);
    const struct Restore {
      ~Restore() { THttpCli::SetDefaultTimeouts(THttpCli::DefaultIdleTimeout, THttpCli::DefaultDeadline); }
    } restore;
    THttpCli::SetDefaultTimeouts(THttpCli::DefaultIdleTimeout, 300);
    const QByteArray archive =
        chunk > 1 ? rarbuild::rar4({Entry::file("data/data.mvc", QByteArray(50000, 's'))}) : updateArchive();
    Bench b;
    b.box->Update->HttpCli2->LowSpeedTime = 1000;
    fake::Reply slow = fake::Reply::text(200, "OK", archive, "application/octet-stream");
    slow.chunks = QList<qsizetype>(archive.size() / chunk + 1, chunk);
    slow.chunkDelayMs = 50;
    b.serve(slow);
    b.click();
    if (arrives) {
      QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray(50000, 's'));
      QCOMPARE(b.answers.shown(), QStringList{kQuestion});
    } else {
      QCOMPARE(b.box->InfoLabel->text(), QStringLiteral("Status: Failed : Connection timed out"));
      QCOMPARE(b.answers.shown(), (QStringList{kNoUpdate, socketError("Connection timed out")}));
      QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    }
    b.verifyCleanEnd();
  }

  void stalledDownloadsEnd() {
    const struct Restore {
      ~Restore() { THttpCli::SetDefaultTimeouts(THttpCli::DefaultIdleTimeout, THttpCli::DefaultDeadline); }
    } restore;
    THttpCli::SetDefaultTimeouts(1000, 300);
    const QByteArray archive = updateArchive();
    Bench b;
    fake::Reply stalled = fake::Reply::text(200, "OK", archive, "application/octet-stream");
    stalled.chunks = {16};
    stalled.chunkDelayMs = 60000;
    b.serve(stalled);
    b.click();
    QCOMPARE(b.box->InfoLabel->text(), QStringLiteral("Status: Failed : Connection timed out"));
    QCOMPARE(b.answers.shown(), (QStringList{kNoUpdate, socketError("Connection timed out")}));
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    b.verifyCleanEnd();
  }

  // No answer at all: the status line names the connection's failure, the
  // box says what every failed download ends with, and once the update has
  // ended (box hidden, archive gone) the socket's error reaches the error
  // box.
  void noServer() {
    Bench b;
    auto gone = std::make_unique<fake::FakeServer>();
    QVERIFY(gone->listen());
    b.app.writeFile("corvanti.ini", "[Settings]\r\nUpdateServer=" + gone->url().toLatin1() + "\r\n");
    gone.reset();
    QStringList statuses;
    QObject::connect(b.box->Update, &DatabaseUpdate::statusChanged, [&](const QString &text) { statuses << text; });
    QStringList atTheError;
    b.answers.onShow = [&](const messages::ShownBox &box) {
      if (box.kind == messages::BoxKind::Error)
        atTheError << (b.box->isVisible() ? "box shown" : "box hidden")
                   << (QFile::exists(b.app.filePath("data/ultrane.mvc")) ? "archive left" : "archive gone");
    };
    b.click();
    QCOMPARE(statuses, (QStringList{"Status: Loading", "Status: Failed : Connection refused"}));
    QCOMPARE(b.answers.shown(), (QStringList{kNoUpdate, socketError("Connection refused")}));
    QCOMPARE(atTheError, (QStringList{"box hidden", "archive gone"}));
    QCOMPARE(b.buttonStates, (QList<bool>{false, true}));
    b.verifyCleanEnd();
  }

  // The archive file cannot be made: the error at once, no download, and
  // the box stays up for the user to close.
  void archiveFileCannotBeCreated() {
    Bench b;
    QVERIFY(QDir(b.app.filePath("data")).mkdir("ultrane.mvc"));
    b.serveArchive(updateArchive());
    b.click();
    QCOMPARE(b.answers.boxes().size(), 1);
    QVERIFY(b.answers.boxes()[0].text.startsWith("Cannot create file \"" + b.app.filePath("data/ultrane.mvc")));
    QVERIFY(b.server.requests().isEmpty());
    QVERIFY(b.buttonStates.isEmpty());
    QVERIFY(b.box->isVisible());
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
  }

  // The cap holds while the archive is tested: past it nothing more is read
  // and nothing is unpacked.
  void unpackedCapHoldsDuringTheTest() {
    Bench b;
    b.box->Update->UnpackedCap = 100;
    Entry damaged = Entry::file("data/more.mvc", QByteArray(500, 'm'));
    damaged.damaged = true;  // would fail its CRC if it were read
    b.serveArchive(rarbuild::rar5({Entry::file("data/data.mvc", QByteArray(60, 's')),
                                   Entry::file("data/engines.mvc", QByteArray(60, 'e')), damaged}));
    QStringList tested;
    b.box->Update->Unpack->RAR1->OnTested = [&](TRAR *, const rar::RARHeaderData &h, bool ok) {
      tested << QStringLiteral("%1 %2").arg(h.FileName).arg(ok);
    };
    int unpacked = 0;
    QObject::connect(b.box->Update, &DatabaseUpdate::barRangeChanged, [&] { ++unpacked; });
    b.click();
    QCOMPARE(tested, (QStringList{"data/data.mvc 1", "data/engines.mvc 0"}));
    QCOMPARE(unpacked, 0);
    QCOMPARE(b.answers.shown(), QStringList{corrupted()});
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    b.verifyCleanEnd();
  }

  // A download the disk cannot take is an error about the archive file, in
  // the system's words, not a damaged archive.
  void downloadThatCannotBeWritten() {
    Bench b;
    b.serveArchive(rarbuild::rar4({Entry::file("data/data.mvc", QByteArray(20000, 's'))}));
    {
      FileSizeLimit limit(4096);
      b.click();
    }
    QCOMPARE(b.answers.shown(), (QStringList{QGuiApplication::applicationDisplayName() + ": Unable to write to " +
                                             b.app.filePath("data/ultrane.mvc") + ": File too large"}));
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    b.verifyCleanEnd();
  }

  // The same while the archive is unpacked: the disk is named with the
  // system's reason, and the archive is not called corrupted.
  void unpackingThatCannotBeWritten() {
    Bench b;
    b.serveArchive(rarbuild::rar5(
        {Entry::file("data/engines.mvc", "new engines"), Entry::file("data/data.mvc", QByteArray(20000, 's'))}));
    std::optional<FileSizeLimit> limit;
    QObject::connect(b.box->Update, &DatabaseUpdate::extractingStarted, [&] { limit.emplace(4096); });
    b.click();
    limit.reset();
    QCOMPARE(b.answers.shown(), (QStringList{QGuiApplication::applicationDisplayName() + ": Unable to write to " +
                                             b.app.path() + ": File too large"}));
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    QCOMPARE(b.app.readFile("data/engines.mvc"), QByteArray("old engines"));
    b.verifyCleanEnd();
  }

  // Each entry resets the bar to its own size and fills it once, past 65535
  // without wrapping.
  void progressFollowsEachEntry() {
    Bench b;
    b.serveArchive(rarbuild::rar5(
        {Entry::file("data/data.mvc", "new sites"), Entry::file("data/big.mvc", QByteArray(70000, 'b'))}));
    QList<int> maxima, values;
    QObject::connect(b.box->Update, &DatabaseUpdate::barRangeChanged, [&](int max) { maxima << max; });
    QObject::connect(b.box->UpdateBar1, &QProgressBar::valueChanged, [&](int v) { values << v; });
    b.click();
    QCOMPARE(maxima, (QList<int>{9, 70000}));
    QCOMPARE(b.box->UpdateBar1->maximum(), 70000);
    // The bar starts at 0, so the first entry shows only its end.
    QCOMPARE(values.mid(0, 2), (QList<int>{9, 0}));
    QCOMPARE(values.last(), 70000);
    QVERIFY(std::is_sorted(values.begin() + 1, values.end()));
    QCOMPARE(b.app.readFile("data/big.mvc").size(), 70000);
  }

  // Entries past 2 GiB are shown scaled, ending at the bar's maximum.
  void barScalesPastTwoGigabytes() {
    TempAppDir app;
    const std::atomic<bool> cancelled{false};
    UpdateUnpack unpack(app.path(), cancelled);
    unpack.UnpackedCap = DatabaseUpdate::MaxUnpackedBytes;
    QList<int> range, position;
    unpack.barRangeChanged = [&](int maximum) { range << maximum; };
    unpack.barPositionChanged = [&](int at) { position << at; };
    rar::RARHeaderData header;
    header.UnpSize = qint64(5) << 30;
    unpack.RAR1Extracting(unpack.RAR1.get(), header);
    QVERIFY(unpack.RAR1ProcessData(unpack.RAR1.get(), "", 1, header.UnpSize / 2) > 0);
    QVERIFY(unpack.RAR1ProcessData(unpack.RAR1.get(), "", 1, header.UnpSize) > 0);
    QCOMPARE(range.size(), 1);
    QVERIFY(range[0] > INT_MAX / 2);
    QCOMPARE(position, (QList<int>{range[0] / 2, range[0]}));
  }
};

QTEST_MAIN(TestUpdate)
#include "test_update.moc"
