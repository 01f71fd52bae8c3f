// The database update against the fake web server: the update box's texts
// and boxes, what lands in the application directory and what stays as it
// was, the progress bar, and the load offered at the end.

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>
#include <memory>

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
  // "DB Update" pressed: the click runs inside the program's guard.
  void click() {
    guard([this] { box->UpdateButtonClick(); });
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
    };
    for (const auto &[what, archive] : refused)
      QTest::addRow("200, %s", what) << Setup([archive = archive](Bench &b) { b.serveArchive(archive); })
                                     << "Status: Extracting" << QStringList{corrupted()} << QByteArray("old sites")
                                     << 0;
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
    QCOMPARE(statuses,
             (QStringList{"Status: Loading", "Status: 100", "Status: Failed : 404 Connection aborted on request"}));
    QCOMPARE(b.answers.shown(), QStringList{kNoUpdate});
    b.verifyCleanEnd();
  }

  // A large archive on a slow line may take longer than the client's overall
  // limit and still arrives; a server that stops sending ends the download
  // after the idle time-out, and nothing is installed.
  void slowDownloadsArriveAndStalledOnesEnd() {
    const struct Restore {
      ~Restore() { THttpCli::SetDefaultTimeouts(THttpCli::DefaultIdleTimeout, THttpCli::DefaultDeadline); }
    } restore;
    THttpCli::SetDefaultTimeouts(1000, 300);
    const QByteArray archive = updateArchive();
    {
      Bench b;
      fake::Reply slow = fake::Reply::text(200, "OK", archive, "application/octet-stream");
      slow.chunks = QList<qsizetype>(archive.size() / 16, 16);
      slow.chunkDelayMs = 60;
      b.serve(slow);
      b.click();
      QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("new sites"));
      QCOMPARE(b.app.readFile("data/engines.mvc"), QByteArray("new engines"));
    }
    Bench b;
    fake::Reply stalled = fake::Reply::text(200, "OK", archive, "application/octet-stream");
    stalled.chunks = {16};
    stalled.chunkDelayMs = 60000;
    b.serve(stalled);
    b.click();
    QCOMPARE(b.box->InfoLabel->text(), QStringLiteral("Status: Failed : Connection timed out"));
    QCOMPARE(b.app.readFile("data/data.mvc"), QByteArray("old sites"));
    b.verifyCleanEnd();
  }

  // No answer at all: the box and the message name the connection's
  // failure; there is no talk of an update not being available.
  void noServer() {
    Bench b;
    auto gone = std::make_unique<fake::FakeServer>();
    QVERIFY(gone->listen());
    b.app.writeFile("corvanti.ini", "[Settings]\r\nUpdateServer=" + gone->url().toLatin1() + "\r\n");
    gone.reset();
    QStringList statuses;
    QObject::connect(b.box->Update, &DatabaseUpdate::statusChanged, [&](const QString &text) { statuses << text; });
    b.click();
    QCOMPARE(statuses, (QStringList{"Status: Loading", "Status: Failed : Connection refused"}));
    QCOMPARE(b.answers.shown(),
             QStringList{"No Update: The connection to the update server failed: Connection refused"});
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
    b.box->Update->RAR1->OnTested = [&](TRAR *, const rar::RARHeaderData &h, bool ok) {
      tested << QStringLiteral("%1 %2").arg(h.FileName).arg(ok);
    };
    QSignalSpy unpacked(b.box->Update, &DatabaseUpdate::barRangeChanged);
    b.click();
    QCOMPARE(tested, (QStringList{"data/data.mvc 1", "data/engines.mvc 0"}));
    QCOMPARE(unpacked.size(), 0);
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
    DatabaseUpdate update(app.path());
    QSignalSpy range(&update, &DatabaseUpdate::barRangeChanged);
    QSignalSpy position(&update, &DatabaseUpdate::barPositionChanged);
    rar::RARHeaderData header;
    header.UnpSize = qint64(5) << 30;
    update.RAR1Extracting(update.RAR1, header);
    QVERIFY(update.RAR1ProcessData(update.RAR1, "", 1, header.UnpSize / 2) > 0);
    QVERIFY(update.RAR1ProcessData(update.RAR1, "", 1, header.UnpSize) > 0);
    QCOMPARE(range.size(), 1);
    const int maximum = range[0][0].toInt();
    QVERIFY(maximum > INT_MAX / 2);
    QCOMPARE(position[0][0].toInt(), maximum / 2);
    QCOMPARE(position[1][0].toInt(), maximum);
  }
};

QTEST_MAIN(TestUpdate)
#include "test_update.moc"
