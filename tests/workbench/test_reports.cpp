// Session reports: the exact lines and file, and browsing the reports folder
// on the "Submit Results" page.

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "errors.h"
#include "htmllite.h"
#include "report.h"
#include "workbenchwindow.h"

class TestReports : public QObject {
  Q_OBJECT
 private slots:
  void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void linesAndFile() {
    const QDateTime at(QDate(2001, 3, 14), QTime(13, 2, 3));
    QStringList lines = report::header("Morvane");
    lines << report::sessionLine("My Site", "http://my.example/?a=1&b=2")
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
                        "<center><b>FFA submission report for <font color=\"#0000FF\">My Site: </b>"
                        "http://my.example/?a=1&b=2</font></center>\r\n"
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
    QTest::newRow("no reports folder") << "s" << true;
    QTest::newRow("slash in name") << "../s" << false;
    QTest::newRow("backslash in name") << "a\\b" << false;
  }
  void saveFailures() {
    QFETCH(QString, session);
    QFETCH(bool, folderMissing);
    TempAppDir app;
    if (folderMissing) QVERIFY(QDir(app.filePath("reports")).removeRecursively());
    try {
      report::save(app.path(), session, {"x"});
      QFAIL("saved");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), "Unable to write to " + app.path() + "/reports/" + session + ".htm");
    }
    QCOMPARE(app.entries(), QStringList({"data", "help"}) + (folderMissing ? QStringList{} : QStringList{"reports"}));
    if (!folderMissing) QCOMPARE(app.entries("reports"), QStringList{});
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
