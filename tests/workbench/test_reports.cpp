// Session reports: the exact lines and file, and browsing the reports folder
// on the "Submit Results" page.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "errors.h"
#include "htmllite.h"
#include "report.h"
#include "workbenchwindow.h"

namespace {

// A report's bytes with every time stamp (C locale) written as "T".
QByteArray withoutTimes(const QByteArray &bytes) {
  static const QRegularExpression stamp(QStringLiteral("\\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d"));
  return QString::fromLatin1(bytes).replace(stamp, QStringLiteral("T")).toLatin1();
}

QByteArray header() {
  return "<title>Morvane</title>\r\n"
         "<body bgcolor=\"#ffffff\">\r\n"
         "<h3><Center><font color=\"blue\">Morvane</font></center></h3>\r\n"
         "<center><b>Submission Software</b></center>\r\n";
}

QByteArray sessionLine(const QByteArray &name) {
  return "<center><b>FFA submission report for <font color=\"#0000FF\">" + name + ": </b>http://" + name +
         ".example/</font></center>\r\n";
}

// The batch step's lines when the batch file has no batch sites.
QByteArray emptyBatchStep() {
  return "<b><font color=\"#0000FF\">Starting Batch Submission</font></b>\r\n"
         "<br><b><center>Finnished batch submissions</b></center>\r\n"
         "<br>There are currently 0 sites submitted to in all batches\r\n"
         "<hr><br><b><center><font color=\"#0000FF\"> Starting database submissions</font></center></b>\r\n";
}

// Site 1 answers 302, site 2 404 with a phrase that needs escaping.
QByteArray requestLines() {
  return "<br>T: Site 1 Status: OK\r\n"
         "<br>T: Site 2 Status: Gone &lt;away&gt; &amp; lost\r\n";
}

QByteArray footer() { return "<hr>Thank you for using Morvane\r\n</body></html>\r\n"; }

}  // namespace

class TestReports : public QObject {
  Q_OBJECT
 private slots:
  void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void linesAndFile() {
    const QDateTime at(QDate(2001, 3, 14), QTime(13, 2, 3));
    QStringList lines = report::header("Morvane");
    lines << report::sessionLine("My <b>Site</b>", "http://my.example/?a=1&b=<i>")
          << report::requestLine(at, "Demo FFA <01> & Co", "OK")
          << report::requestLine(at, "Plain", "Submission Paused \"Aborted\"")
          << report::requestLine(at, "Plain", "Bad <Gateway> & more");
    lines << report::footer("Morvane");

    TempAppDir app;
    app.writeFile("reports/My Site.htm", "an older report of the same session, longer than the new one");
    report::save(app.path(), "My Site", lines);
    QCOMPARE(app.readFile("reports/My Site.htm"),
             QByteArray("<title>Morvane</title>\r\n"
                        "<body bgcolor=\"#ffffff\">\r\n"
                        "<h3><Center><font color=\"blue\">Morvane</font></center></h3>\r\n"
                        "<center><b>Submission Software</b></center>\r\n"
                        "<center><b>FFA submission report for <font color=\"#0000FF\">My &lt;b&gt;Site&lt;/b&gt;: </b>"
                        "http://my.example/?a=1&amp;b=&lt;i&gt;</font></center>\r\n"
                        "<br>3/14/01 1:02:03 PM: Demo FFA &lt;01&gt; &amp; Co Status: OK\r\n"
                        "<br>3/14/01 1:02:03 PM: Plain Status: Submission Paused \"Aborted\"\r\n"
                        "<br>3/14/01 1:02:03 PM: Plain Status: Bad &lt;Gateway&gt; &amp; more\r\n"
                        "<hr>Thank you for using Morvane\r\n"
                        "</body></html>\r\n"));
    QCOMPARE(app.entries("reports"), QStringList{"My Site.htm"});
  }

  void timeStampFollowsTheLocale() {
    const QDateTime at(QDate(2001, 3, 4), QTime(9, 8, 7));
    QCOMPARE(report::timeStamp(at), "3/4/01 9:08:07 AM");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(report::timeStamp(at), "04.03.01 09:08:07");
  }

  void saveFailures_data() {
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no reports folder") << "s" << true << "No such file or directory";
    QTest::newRow("slash in name") << "../s" << false << "not a plain file name";
    QTest::newRow("backslash in name") << "a\\b" << false << "not a plain file name";
  }
  void saveFailures() {
    QFETCH(QString, session);
    QFETCH(bool, folderMissing);
    QFETCH(QString, reason);
    TempAppDir app;
    if (folderMissing) QVERIFY(QDir(app.filePath("reports")).removeRecursively());
    try {
      report::save(app.path(), session, {"x"});
      QFAIL("saved");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), "Unable to write to " + app.path() + "/reports/" + session + ".htm: " + reason);
    }
    QCOMPARE(app.entries(), QStringList({"data", "help"}) + (folderMissing ? QStringList{} : QStringList{"reports"}));
    if (!folderMissing) QCOMPARE(app.entries("reports"), QStringList{});
  }

  // Two queued sessions, each sent to two sites. "toggled": reports are
  // turned off once the first session's first request arrives and on again
  // with the second session's first request, so the first session's opening
  // lines end up in the second session's file.
  void reportsOfARun_data() {
    QTest::addColumn<bool>("reports");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("one");
    QTest::addColumn<QByteArray>("two");
    QTest::newRow("on") << true << false << QStringList{"one.htm", "two.htm"}
                        << header() + sessionLine("one") + emptyBatchStep() + requestLines() + footer()
                        << header() + sessionLine("two") + emptyBatchStep() + requestLines() + footer();
    QTest::newRow("off") << false << false << QStringList{} << QByteArray() << QByteArray();
    QTest::newRow("toggled") << true << true << QStringList{"two.htm"} << QByteArray()
                             << header() + sessionLine("one") + emptyBatchStep() + requestLines() + footer();
  }
  void reportsOfARun() {
    QFETCH(bool, reports);
    QFETCH(bool, toggled);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, one);
    QFETCH(QByteArray, two);
    QLocale::setDefault(QLocale::c());
    WorkbenchWindow w;
    w.writeSites(2);
    w.server.route("POST", "/add/1", [&](const fake::Request &request) {
      if (toggled) w.window->GenReport->setChecked(request.body.contains("two.example"));
      return fake::Reply::redirect("/thanks");
    });
    w.server.route("POST", "/add/2", fake::Reply::text(404, "Gone <away> & lost", ""));
    TOakhorn_FFA &win = w.open({"one", "two"});
    win.GenReport->setChecked(reports);
    w.run();

    QCOMPARE(w.answers.shown(), QStringList{});
    QCOMPARE(win.SubList->count(), 0);
    QCOMPARE(w.app.entries("reports"), files);
    QCOMPARE(withoutTimes(w.app.readFile("reports/one.htm")), one);
    QCOMPARE(withoutTimes(w.app.readFile("reports/two.htm")), two);
    QCOMPARE(win.Lite1->CurrentFile(), reports ? w.app.filePath("reports/two.htm") : QString());
    QVERIFY(win.ReportLines.isEmpty());
  }

  // Each report that cannot be saved is told once; the run goes on to its
  // end and leaves the queue empty.
  void unwritableReportFolder() {
    WorkbenchWindow w;
    w.writeSites(2);
    w.server.setFallback([](const fake::Request &) { return fake::Reply::redirect("/thanks"); });
    QVERIFY(QDir(w.app.filePath("reports")).removeRecursively());
    w.app.writeFile("reports", "a file where the folder should be");
    TOakhorn_FFA &win = w.open({"one", "two"});
    w.run();

    QCOMPARE(w.answers.boxes().size(), 2);
    for (int i = 0; i < 2; ++i)
      QCOMPARE(w.answers.boxes().at(i).text,
               "Unable to write to " + w.app.filePath(i == 0 ? "reports/one.htm" : "reports/two.htm") +
                   ": Not a directory");
    QCOMPARE(win.SubList->count(), 0);
    QCOMPARE(win.SubInd->color(), TLamp::Red);
    QCOMPARE(win.Successfull->text(), "2");
    QCOMPARE(win.Lite1->CurrentFile(), QString());
    QCOMPARE(w.app.readFile("reports"), QByteArray("a file where the folder should be"));
  }

  // Each press names the button ("B" Back, "F" forward) and the report it
  // must show.
  void browsing_data() {
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("forward first shows the second") << "F" << QStringList{"b.htm"};
    QTest::newRow("back first shows the first") << "B" << QStringList{"a.htm"};
    QTest::newRow("forward stops at the last") << "FFFB" << QStringList{"b.htm", "c.htm", "c.htm", "b.htm"};
    QTest::newRow("back stops at the first") << "FBBF" << QStringList{"b.htm", "a.htm", "a.htm", "b.htm"};
  }
  void browsing() {
    QFETCH(QString, presses);
    QFETCH(QStringList, shown);
    WorkbenchWindow w;
    for (const char *name : {"c", "a", "b"})
      w.app.writeFile(QString("reports/%1.htm").arg(name), QByteArray("<p>report ") + name + "</p>");
    TOakhorn_FFA &win = w.open();
    QCOMPARE(win.reports->count(), 3);
    for (int i = 0; i < presses.size(); ++i) {
      (presses[i] == 'B' ? win.BackButton : win.FarwardButton)->click();
      QCOMPARE(win.Label20->text(), shown[i]);
      QCOMPARE(win.Lite1->CurrentFile(), w.app.filePath("reports/" + shown[i]));
      QCOMPARE(win.Lite1->toPlainText(), "report " + shown[i].left(1));
    }
    QCOMPARE(w.answers.shown(), QStringList{});
  }

  void browsingEmptyList() {
    WorkbenchWindow w;
    TOakhorn_FFA &win = w.open();
    win.FarwardButton->click();
    win.BackButton->click();
    QCOMPARE(w.answers.shown(),
             QStringList({"No Reports: There ar no Reports to open", "No Reports: There ar no Reports to open"}));
    QCOMPARE(win.Label20->text(), "");
  }

  // A report listed at start-up and gone since: the label names it, the
  // viewer complains.
  void browsingVanishedReport() {
    WorkbenchWindow w;
    w.app.writeFile("reports/gone.htm", "<p>gone</p>");
    TOakhorn_FFA &win = w.open();
    QVERIFY(QFile::remove(w.app.filePath("reports/gone.htm")));
    win.BackButton->click();
    QCOMPARE(win.Label20->text(), "gone.htm");
    QCOMPARE(w.answers.shown().size(), 1);
    QVERIFY(w.answers.shown().at(0).endsWith("Can't locate file: " + w.app.filePath("reports/gone.htm")));
  }
};

QTEST_MAIN(TestReports)
#include "test_reports.moc"
