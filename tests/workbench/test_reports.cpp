// Session reports: the exact lines and file, and the reports of a run,
// without a window.

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include "platform/errors.h"
#include "tests/workbench/runbench.h"
#include "workbench/formats/report.h"
#include "workbench/submission/sessionreport.h"

namespace {

// A report's bytes with every time stamp (C locale) written as "T".
QByteArray withoutTimes(const QByteArray &bytes) {
  // Matches the C locale's stamp form, such as "14 Mar 2001 13:02:03". It is compiled once and
  // shared by all calls.
  static const QRegularExpression stamp(QStringLiteral("\\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d"));
  // The Latin-1 round trip keeps every other byte unchanged.
  return QString::fromLatin1(bytes).replace(stamp, QStringLiteral("T")).toLatin1();
}

QByteArray header() {
  return "<title>Morvane</title>\r\n"
         "<body bgcolor=\"#ffffff\">\r\n"
         "<h3><Center><font color=\"blue\">Morvane</font></center></h3>\r\n"
         "<center><b>Submission Software</b></center>\r\n";
}

QByteArray sessionLine(const QByteArray &name) {
  // The session name appears both as the shown name and as the host of its URL, name.example.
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
  // The 404 phrase's "<", ">" and "&" come out escaped. Site 1's redirect is reported as OK.
  return "<br>T: Site 1 Status: OK\r\n"
         "<br>T: Site 2 Status: Gone &lt;away&gt; &amp; lost\r\n";
}

QByteArray footer() { return "<hr>Thank you for using Morvane\r\n</body></html>\r\n"; }

}  // namespace

class TestReports : public QObject {
  Q_OBJECT
 private slots:
  // Every test starts with the US English default, which gives stamps like "3/14/01 1:02:03 PM".
  // cleanup puts back C even after a test changes the locale.
  void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void linesAndFile() {
    const QDateTime at(QDate(2001, 3, 14), QTime(13, 2, 3));
    QStringList lines = report::header("Morvane");
    // "<", ">" and "&" are escaped in the name, the URL and the status alike, but quotes are not,
    // as the expected status "Submission Paused \"Aborted\"" shows.
    lines << report::sessionLine("My <b>Site</b>", "http://my.example/?a=1&b=<i>")
          << report::requestLine(at, "Demo FFA <01> & Co", "OK")
          << report::requestLine(at, "Plain", "Submission Paused \"Aborted\"")
          << report::requestLine(at, "Plain", "Bad <Gateway> & more");
    lines << report::footer("Morvane");

    TempAppDir app;
    // The older, longer file must be replaced whole, with none of its tail left after the new
    // content.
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
    // Saving leaves no second or temporary file in the folder.
    QCOMPARE(app.entries("reports"), QStringList{"My Site.htm"});
  }

  void timeStampFollowsTheLocale() {
    const QDateTime at(QDate(2001, 3, 4), QTime(9, 8, 7));
    QCOMPARE(report::timeStamp(at), "3/4/01 9:08:07 AM");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With the German locale, both the date order and the 24-hour clock change.
    QCOMPARE(report::timeStamp(at), "04.03.01 09:08:07");
  }

  // Each request line carries the second its request finished in, also
  // when several finish within one second and after a second has passed.
  void requestLinesCarryTheirTime() {
    SessionReport report("Morvane");
    for (int i = 0; i < 3; ++i) {
      // The wait puts the third line in a later second, so a stamp kept from earlier lines would
      // fail.
      if (i == 2) QTest::qWait(1100);
      const QDateTime before = QDateTime::currentDateTime();
      report.requestLine("Site <1>", "OK");
      const QDateTime after = QDateTime::currentDateTime();
      const QString line = report.ReportLines().last();
      // The line must match the time taken just before or just after the call. This tolerates a
      // request that crosses a second boundary.
      QVERIFY2(line == report::requestLine(before, "Site <1>", "OK") ||
                   line == report::requestLine(after, "Site <1>", "OK"),
               qPrintable(line));
    }
    QCOMPARE(report.ReportLines().size(), 3);
    report.setEnabled(false);
    // While disabled, requestLine records nothing.
    report.requestLine("Site 2", "OK");
    QCOMPARE(report.ReportLines().size(), 3);
  }

  void saveFailures_data() {
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no reports folder") << "s" << true << "No such file or directory";
    // Names with a separator are refused before anything is written.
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
      // The message joins the app path, "reports/", the session name unchanged and ".htm", even
      // for "../s".
      QCOMPARE(e.message(), "Unable to write to " + app.path() + "/reports/" + session + ".htm: " + reason);
    }
    // The app folder keeps only what it started with. A stray "s.htm" from "../s" would appear
    // here.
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
    // two.htm is the only file, with one's header, session line and batch step, two's request
    // lines and the footer. No one.htm is saved while reports are off.
    QTest::newRow("toggled") << true << true << QStringList{"two.htm"} << QByteArray()
                             << header() + sessionLine("one") + emptyBatchStep() + requestLines() + footer();
  }
  void reportsOfARun() {
    QFETCH(bool, reports);
    QFETCH(bool, toggled);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, one);
    QFETCH(QByteArray, two);
    // The C locale gives stamps of the form that withoutTimes replaces, overriding the default set
    // by init.
    QLocale::setDefault(QLocale::c());
    RunBench bench;
    bench.writeSites(2, 1);
    bench.server.route("POST", "/add/1", [&](const fake::Request &request) {
      // The handler runs before the reply, so the first session's site 1 line is already dropped.
      // The second session's body names two.example, which turns reports back on before its own
      // site 1 line.
      if (toggled) bench.run->report().setEnabled(request.body.contains("two.example"));
      return fake::Reply::redirect("/thanks");
    });
    bench.server.route("POST", "/add/2", fake::Reply::text(404, "Gone <away> & lost", ""));
    SubmissionRun &run = bench.open({"one", "two"}, 1, true);
    run.report().setEnabled(reports);
    bench.runToEnd();

    QCOMPARE(bench.errors, QStringList{});
    QCOMPARE(bench.queued.count(), 0);
    QCOMPARE(bench.app.entries("reports"), files);
    // An empty expectation goes with a file absent from the "files" column.
    QCOMPARE(withoutTimes(bench.app.readFile("reports/one.htm")), one);
    QCOMPARE(withoutTimes(bench.app.readFile("reports/two.htm")), two);
    // Holds the path of the last report saved, and stays empty when none was.
    QCOMPARE(bench.lastReport, reports ? bench.app.filePath("reports/two.htm") : QString());
    // The lines are emptied once the run ends.
    QVERIFY(run.report().ReportLines().isEmpty());
  }

  // Each report that cannot be saved is told once; the run goes on to its
  // end and leaves the queue empty.
  void unwritableReportFolder() {
    RunBench bench;
    bench.writeSites(2, 1);
    QVERIFY(QDir(bench.app.filePath("reports")).removeRecursively());
    // A plain file takes the folder's place, so every save fails with "Not a directory".
    bench.app.writeFile("reports", "a file where the folder should be");
    SubmissionRun &run = bench.open({"one", "two"}, 1, true);
    bench.runToEnd();

    QCOMPARE(bench.errors,
             QStringList({"Unable to write to " + bench.app.filePath("reports/one.htm") + ": Not a directory",
                          "Unable to write to " + bench.app.filePath("reports/two.htm") + ": Not a directory"}));
    QCOMPARE(bench.queued.count(), 0);
    // Both sessions still count as successful despite the failed saves.
    QCOMPARE(run.counters().successful, 2);
    QCOMPARE(bench.lastReport, QString());
    // The file in the folder's place keeps its content.
    QCOMPARE(bench.app.readFile("reports"), QByteArray("a file where the folder should be"));
  }
};

QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
