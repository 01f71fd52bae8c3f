// The pages around a run, with the window: "Step3 Submit" drives the run and
// draws what it reports, "Submit Results" shows and browses the reports.
// What the run itself does is tested without a window (test_submission).

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/gui/htmllite.h"
#include "platform/httpcli.h"
#include "tests/support/listtexts.h"
#include "tests/workbench/workbenchwindow.h"
#include "workbench/submission/batchstep.h"
#include "workbench/window/lamp.h"
#include "workbench/window/sitenames.h"

namespace {

QStringList logOf(const SubmitPage *page) { return page->Memo3->toPlainText().split(u'\n'); }

}  // namespace

class TestSubmitPages : public QObject {
  Q_OBJECT
 private slots:
  // "Start" turns the run on: buttons, lamp, database choices, the URL strip
  // and the editor follow at once; counters, bars and log are drawn a moment
  // later, and in full once the run is idle.
  void aRunOnTheSubmitPage() {
    WorkbenchWindow bench;
    bench.writeSites(10);
    TOakhorn_FFA &w = bench.open({"first"});
    w.submission->LaunchInterval = 0;
    SubmitPage *submit = w.submit;
    submit->SubStartClick();
    QVERIFY(!submit->SubStart->isEnabled());
    QVERIFY(submit->SubPause->isEnabled());
    QVERIFY(submit->SubStop->isEnabled());
    QCOMPARE(submit->SubInd->color(), TLamp::Green);
    for (QWidget *choice :
         std::initializer_list<QWidget *>{w.sessions->Oakhorn, w.sessions->Custom, w.sessions->EngineCk,
                                          w.sessions->RadioButton1, w.sessions->Batch})
      QVERIFY(!choice->isEnabled());
    QCOMPARE(w.Website->text(), "http://first.example/");
    QCOMPARE(submit->ListBox4->count(), 10);
    QCOMPARE(submit->ListBox5->count(), 10);
    QCOMPARE(submit->ListBox4->item(0)->text(), "1");
    QCOMPARE(submit->ListBox5->item(0)->text(), "0");
    // Not drawn yet: the launches came in one pass.
    QCOMPARE(submit->Posting_to->text(), "0");
    QVERIFY(!submit->Memo3->toPlainText().contains("Contacting"));
    QCOMPARE(w.database->KeyList->currentRow(), 0);
    QTRY_COMPARE(submit->Posting_to->text(), "10");
    // The editor shows the site launched last.
    QTRY_COMPARE(w.database->KeyList->currentRow(), 9);
    QCOMPARE(w.database->Site_Name->text(), w.database->KeyList->text(9));

    QTRY_VERIFY(submit->SubStart->isEnabled() && w.submission->LiveClients.empty());
    QCOMPARE(submit->Successfull->text(), "10");
    QCOMPARE(submit->Failed->text(), "0");
    QCOMPARE(submit->Submitted->text(), "10");
    for (QProgressBar *bar : {submit->Bar1, submit->Bar2, submit->Bar3}) {
      QCOMPARE(bar->maximum(), 10);
      QCOMPARE(bar->value(), 10);
    }
    QCOMPARE(submit->Bar4->value(), 0);
    QCOMPARE(submit->ListBox4->count(), 0);
    QCOMPARE(submit->SubInd->color(), TLamp::Red);
    QVERIFY(w.sessions->Oakhorn->isEnabled());
    QCOMPARE(w.sessions->SubList->count(), 0);
    // The strip keeps the session submitted last.
    QCOMPARE(w.Website->text(), "http://first.example/");
    // The log keeps its last 18 lines.
    QCOMPARE(submit->Memo3->document()->blockCount(), 18);
    QCOMPARE(logOf(submit).mid(16), QStringList({" ", "All Submissions Finished"}));
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  // The run shows each site it launches on "Engine Database" in code; the
  // category list goes with the type of the site shown last.
  void theCategoryListFollowsTheSitesOfARun_data() {
    QTest::addColumn<QString>("lastType");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("another type") << "Cat2" << QStringList{"arts", "biz"};
    QTest::newRow("no type") << "" << QStringList{};
  }
  void theCategoryListFollowsTheSitesOfARun() {
    QFETCH(QString, lastType);
    QFETCH(QStringList, categories);
    WorkbenchWindow bench;
    bench.app.writeFile("data/catagory.mvd",
                        "[CatType]\r\nCat1=\r\nCat2=\r\n[Cat1]\r\nbiz=\r\n[Cat2]\r\narts=\r\nbiz=\r\n");
    bench.writeSites(3, {"Cat1", "Cat1", lastType});
    TOakhorn_FFA &w = bench.open({"first"});
    QCOMPARE(listTexts(w.database->Cat_List), QStringList{"biz"});
    bench.oneAtATime();
    bench.run();
    QCOMPARE(w.database->Site_Name->text(), "Site 3");
    QCOMPARE(w.database->Cat_Type->currentText(), lastType);
    QCOMPARE(listTexts(w.database->Cat_List), categories);
  }

  // The bars' maximum is the engine count; a bar counted past it stays full.
  void barsStopAtTheEngineCount() {
    WorkbenchWindow bench;
    bench.writeSites(3);
    TOakhorn_FFA &w = bench.open({"first"});
    w.submission->LaunchInterval = 0;
    w.state->EngineCount = 2;
    bench.run();
    QCOMPARE(w.submit->Posting_to->text(), "3");
    for (QProgressBar *bar : {w.submit->Bar1, w.submit->Bar2, w.submit->Bar3}) {
      QCOMPARE(bar->maximum(), 2);
      QCOMPARE(bar->value(), 2);
    }
  }

  void refusals_data() {
    QTest::addColumn<int>("sites");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QString>("box");
    QTest::newRow("no session") << 2 << QStringList() << "No Session: You have no sessions to submit";
    QTest::newRow("empty database") << 0 << QStringList{"first"}
                                    << "Emtpy Database: Current Database is empty. Please select another!";
  }
  void refusals() {
    QFETCH(int, sites);
    QFETCH(QStringList, queue);
    QFETCH(QString, box);
    WorkbenchWindow bench;
    bench.writeSites(sites);
    TOakhorn_FFA &w = bench.open(queue);
    w.submit->SubStart->click();
    QCOMPARE(bench.answers.shown(), QStringList{box});
    QVERIFY(w.submit->SubStart->isEnabled());
    QCOMPARE(w.submit->SubInd->color(), TLamp::Red);
    QCOMPARE(w.submit->Memo3->toPlainText(), QString());
    QVERIFY(w.sessions->Oakhorn->isEnabled());
  }

  // Pause: "Start" comes back on and the lamp turns yellow; "Start" goes on
  // and "Stop" ends the session, with the buttons of each state.
  void pauseResumeAndStop() {
    WorkbenchWindow bench;
    bench.writeSites(60);
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    TOakhorn_FFA &w = bench.open({"first", "second"});
    w.submission->LaunchInterval = 0;
    SubmitPage *submit = w.submit;
    submit->SubStart->click();
    QTRY_COMPARE(bench.server.requests().size(), 25);
    submit->SubPause->click();
    QVERIFY(submit->SubStart->isEnabled());
    QVERIFY(!submit->SubPause->isEnabled());
    QVERIFY(submit->SubStop->isEnabled());
    QCOMPARE(submit->SubInd->color(), TLamp::Yellow);
    QVERIFY(!w.sessions->Oakhorn->isEnabled());
    QTRY_COMPARE(submit->ListBox4->count(), 0);
    QTRY_COMPARE(submit->Failed->text(), "25");

    submit->SubStart->click();
    QCOMPARE(submit->SubInd->color(), TLamp::Green);
    QVERIFY(submit->SubStop->isEnabled());
    QTRY_COMPARE(bench.server.requests().size(), 50);
    submit->SubStop->click();
    QVERIFY(!submit->SubStart->isEnabled());
    QVERIFY(!submit->SubPause->isEnabled());
    QVERIFY(!submit->SubStop->isEnabled());
    QCOMPARE(submit->SubInd->color(), TLamp::Green);
    QTRY_VERIFY(submit->SubStart->isEnabled());
    QCOMPARE(submit->SubInd->color(), TLamp::Red);
    QCOMPARE(submit->Failed->text(), "50");
    QCOMPARE(w.sessions->SubList->count(), 1);
    QCOMPARE(w.sessions->SubList->item(0)->text(), "second");
  }

  // "Stop" on a paused run ends its session as stopped, also while the
  // requests the pause cut short are still ending: the log does not claim
  // the run finished, and the next session stays queued.
  void stopWhilePaused_data() {
    QTest::addColumn<bool>("waitForTheAborts");
    QTest::newRow("after the aborted requests ended") << true;
    QTest::newRow("while they end") << false;
  }
  void stopWhilePaused() {
    QFETCH(bool, waitForTheAborts);
    WorkbenchWindow bench;
    bench.writeSites(30);
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    TOakhorn_FFA &w = bench.open({"first", "second"});
    w.submission->LaunchInterval = 0;
    SubmitPage *submit = w.submit;
    submit->SubStart->click();
    QTRY_COMPARE(bench.server.requests().size(), 25);
    submit->SubPause->click();
    if (waitForTheAborts) QTRY_COMPARE(submit->ListBox4->count(), 0);
    submit->SubStop->click();
    QTRY_VERIFY(w.submission->state() == SubmissionRun::State::Idle);
    QVERIFY(submit->SubStart->isEnabled());
    QVERIFY(!submit->SubStop->isEnabled());
    QCOMPARE(submit->SubInd->color(), TLamp::Red);
    QCOMPARE(logOf(submit).mid(logOf(submit).size() - 2), QStringList({" ", "Submissions Stopped"}));
    QCOMPARE(submit->Failed->text(), "25");
    QCOMPARE(w.sessions->SubList->count(), 1);
    QCOMPARE(w.sessions->SubList->item(0)->text(), "second");
    QVERIFY(!bench.app.readFile("reports/first.htm").isNull());
    QCOMPARE(bench.server.requests().size(), 25);
  }

  // A request that got no status line names the connection's failure, in
  // the log and in the report.
  void aFailedConnectionNamesItsReason_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << "refused"
                             << "Connection refused";
    QTest::newRow("closed without an answer") << "closed"
                                              << "Connection closed by server";
  }
  void aFailedConnectionNamesItsReason() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    WorkbenchWindow bench;
    SiteDefinition site;
    site.name = QStringLiteral("Gone");
    site[SiteField::cgi_url] =
        how == "refused" ? QStringLiteral("http://127.0.0.1:%1/add").arg(fake::closedPort()) : bench.server.url("/add");
    site[SiteField::Url_Name] = QStringLiteral("url");
    site.setPost(true);
    bench.app.writeFile("data/data.mvc", packedlist::pack(text::toBytes(site.format())));
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::close(); });
    TOakhorn_FFA &w = bench.open({"one"});
    w.sessions->Batch->setChecked(false);
    bench.run();
    QVERIFY(logOf(w.submit).contains("1. Submission Finished  Result = " + reason));
    QCOMPARE(w.submit->Failed->text(), "1");
    QVERIFY(bench.app.readFile("reports/one.htm").contains(" Status: " + reason.toLatin1()));
  }

  // In the batch step "Stop" is on and "Pause" off; "Stop" cancels the
  // batch's POST and ends the session with nothing of the database sent.
  void stopInTheBatchStep() {
    WorkbenchWindow bench;
    bench.writeSites(3);
    bench.app.writeFile("data/batch.mvd",
                        "[batchsites]\r\nhub=\r\n[hub]\r\nsite=http://127.0.0.1/\r\ntitle=t\r\n"
                        "cgiur=" +
                            bench.server.url("/batch/hub/post").toLatin1() + "\r\n");
    bench.app.writeFile("data/hub.mvc", packedlist::pack("http://pages.example/1\r\nhttp://pages.example/2\r\n"));
    bool pauseOn = true, stopOn = false;
    bench.server.route("POST", "/batch/hub/post", [&](const fake::Request &) {
      pauseOn = bench.window->submit->SubPause->isEnabled();
      stopOn = bench.window->submit->SubStop->isEnabled();
      bench.window->submit->SubStop->click();
      return fake::Reply::stall();
    });
    TOakhorn_FFA &w = bench.open({"first", "second"});
    QVERIFY(w.sessions->Batch->isChecked());
    w.submission->batch().HTTP2->IdleTimeout = 2000;
    w.submit->SubStart->click();
    QVERIFY(!pauseOn);
    QVERIFY(stopOn);
    QVERIFY(w.submit->SubStart->isEnabled());
    QCOMPARE(w.submit->SubInd->color(), TLamp::Red);
    QCOMPARE(w.submission->batch().HTTP2->RequestError(), THttpError::Aborted);
    QCOMPARE(bench.server.requests().size(), 1);
    QCOMPARE(w.submit->Failed->text(), "2");
    QCOMPARE(w.sessions->SubList->count(), 1);
    QCOMPARE(w.sessions->SubList->item(0)->text(), "second");
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  // "Slower" and "Faster" step the shown size and the run's window alike.
  void windowSteps_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("faster");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("to");
    QTest::newRow("slower from 1") << "1" << false << 0 << "1";
    QTest::newRow("slower from 25") << "25" << false << -15 << "10";
    QTest::newRow("slower from 300") << "300" << false << -25 << "275";
    QTest::newRow("faster from 1") << "1" << true << 4 << "5";
    QTest::newRow("faster from 25") << "25" << true << 25 << "50";
    QTest::newRow("faster from 300") << "300" << true << 0 << "300";
  }
  void windowSteps() {
    QFETCH(QString, from);
    QFETCH(bool, faster);
    QFETCH(int, change);
    QFETCH(QString, to);
    WorkbenchWindow bench;
    TOakhorn_FFA &w = bench.open();
    w.submit->Speed->setCurrentText(from);
    QCOMPARE(w.submit->Panel21->text(), from);
    w.submission->WindowHigh = 100;
    (faster ? w.submit->Faster : w.submit->Slower)->click();
    QCOMPARE(w.submission->WindowHigh, 100 + change);
    QCOMPARE(w.submit->Speed->currentText(), to);
    QCOMPARE(w.submit->Panel21->text(), to);
  }

  // The speed shown is the window the next session opens with.
  void theSpeedSizesTheWindow() {
    WorkbenchWindow bench;
    bench.writeSites(12);
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    TOakhorn_FFA &w = bench.open({"first"});
    w.submission->LaunchInterval = 0;
    w.submit->Speed->setCurrentText("10");
    w.submit->SubStart->click();
    QCOMPARE(w.submit->ListBox4->count(), 10);
    w.submit->SubStop->click();
    QTRY_VERIFY(w.submit->SubStart->isEnabled());
  }

  void aDoubleClickAbortsOneRequest() {
    WorkbenchWindow bench;
    bench.writeSites(3);
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    TOakhorn_FFA &w = bench.open({"first"});
    w.submission->LaunchInterval = 0;
    SubmitPage *submit = w.submit;
    submit->SubStartClick();
    submit->ListBox4->setCurrentRow(1);
    submit->ListBox4DblClick();
    QTRY_COMPARE(submit->ListBox4->count(), 2);
    QCOMPARE(submit->ListBox4->item(1)->text(), "3");
    QTRY_COMPARE(submit->Failed->text(), "1");
    QCOMPARE(logOf(submit).last(), "2. Submission Finished  Result = Connection aborted on request");
    submit->SubStopClick();
    QTRY_VERIFY(submit->SubStart->isEnabled());
  }

  // The running session taken off the queue by hand: its end takes no other
  // session with it.
  void theRunningSessionRemovedFromTheQueue() {
    WorkbenchWindow bench;
    bench.writeSites(3);
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    TOakhorn_FFA &w = bench.open({"first", "second", "third"});
    w.submit->SubStartClick();
    w.sessions->SubList->item(0)->setSelected(true);
    w.sessions->SpeedButton4Click();
    w.submit->SubStopClick();
    QTRY_VERIFY(w.submit->SubStart->isEnabled() && w.submission->LiveClients.empty());
    QCOMPARE(w.sessions->SubList->count(), 2);
    QCOMPARE(w.sessions->SubList->item(0)->text(), "second");
    QCOMPARE(w.sessions->SubList->item(1)->text(), "third");
  }

  // Closing the window in the middle of a run asks first. "No" leaves the
  // run going; "Yes" closes: nothing more is launched or counted, the
  // connections are dropped, and the window can go at once.
  void closingDuringARun_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }
  void closingDuringARun() {
    QFETCH(bool, yes);
    WorkbenchWindow bench;
    bench.writeSites(40);
    bench.server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    TOakhorn_FFA &w = bench.open({"first"});
    w.submit->Speed->setCurrentText("10");
    w.submission->LaunchInterval = 5;
    w.submit->SubStartClick();
    QTRY_COMPARE(bench.server.requests().size(), 10);
    if (yes) bench.answers.answerYes();
    QCOMPARE(w.close(), yes);
    QCOMPARE(bench.answers.shown(),
             QStringList{"Close: A submission run has not finished.\n\nClose the program anyway?"});
    if (!yes) {
      QVERIFY(w.submission->active());
      w.submit->SubStopClick();
      QTRY_VERIFY(w.submit->SubStart->isEnabled());
      bench.answers.clear();
      QVERIFY(w.close());  // idle: nothing to ask
      QCOMPARE(bench.answers.shown(), QStringList{});
      return;
    }
    QVERIFY(!w.submission->Timer1->isActive());
    QTRY_COMPARE(bench.server.openConnections(), 0);
    QTest::qWait(50);
    QCOMPARE(bench.server.requests().size(), 10);
    QCOMPARE(w.submit->Failed->text(), "0");
    bench.window.reset();
  }

  // The last session's report is shown once the run is over; "Generate
  // Reports" turns them off; a report that cannot be saved is told in a box.
  void reportsOfARun_data() {
    QTest::addColumn<bool>("reports");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("on") << true << true << QStringList{};
    QTest::newRow("off") << false << true << QStringList{};
    QTest::newRow("unwritable") << true << false
                                << QStringList{"Unable to write to %1/reports/one.htm: Not a directory",
                                               "Unable to write to %1/reports/two.htm: Not a directory"};
  }
  void reportsOfARun() {
    QFETCH(bool, reports);
    QFETCH(bool, writable);
    QFETCH(QStringList, boxes);
    WorkbenchWindow bench;
    bench.writeSites(2);
    if (!writable) {
      QVERIFY(QDir(bench.app.filePath("reports")).removeRecursively());
      bench.app.writeFile("reports", "a file where the folder should be");
    }
    TOakhorn_FFA &w = bench.open({"one", "two"});
    bench.oneAtATime();
    w.sessions->GenReport->setChecked(reports);
    bench.run();
    QStringList told;
    for (const messages::ShownBox &box : bench.answers.boxes()) told << box.text;
    for (QString &box : boxes) box = box.arg(bench.app.path());
    QCOMPARE(told, boxes);
    const bool shown = reports && writable;
    QCOMPARE(w.results->Lite1->CurrentFile(), shown ? bench.app.filePath("reports/two.htm") : QString());
    QCOMPARE(bench.app.entries("reports"), shown ? QStringList({"one.htm", "two.htm"}) : QStringList{});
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
    WorkbenchWindow bench;
    for (const char *name : {"c", "a", "b"})
      bench.app.writeFile(QString("reports/%1.htm").arg(name), QByteArray("<p>report ") + name + "</p>");
    TOakhorn_FFA &w = bench.open();
    QCOMPARE(w.results->reports->count(), 3);
    for (int i = 0; i < presses.size(); ++i) {
      (presses[i] == 'B' ? w.results->BackButton : w.results->FarwardButton)->click();
      QCOMPARE(w.results->Label20->text(), shown[i]);
      QCOMPARE(w.results->Lite1->CurrentFile(), bench.app.filePath("reports/" + shown[i]));
      QCOMPARE(w.results->Lite1->toPlainText(), "report " + shown[i].left(1));
    }
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  // The reports a run saves join the list at once, the last one shown and
  // current, so the browse buttons go on from it.
  void reportsOfARunJoinTheList() {
    WorkbenchWindow bench;
    bench.writeSites(2);
    bench.app.writeFile("reports/older.htm", "<p>older</p>");
    TOakhorn_FFA &w = bench.open({"one", "two"});
    w.sessions->Batch->setChecked(false);
    bench.oneAtATime();
    QStringList listedAtEachSave;
    QObject::connect(w.submission, &SubmissionRun::reportSaved, [&] {
      QStringList names;
      for (int i = 0; i < w.results->reports->count(); ++i) names << w.results->reports->item(i)->text();
      listedAtEachSave << names.join(u',');
    });
    bench.run();
    QCOMPARE(listedAtEachSave, QStringList({"older.htm,one.htm", "older.htm,one.htm,two.htm"}));
    QCOMPARE(w.results->reports->currentItem()->text(), "two.htm");
    QCOMPARE(w.results->Label20->text(), "two.htm");
    w.results->BackButton->click();
    QCOMPARE(w.results->Label20->text(), "one.htm");
    QCOMPARE(w.results->Lite1->CurrentFile(), bench.app.filePath("reports/one.htm"));
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  void browsingEmptyList() {
    WorkbenchWindow bench;
    TOakhorn_FFA &w = bench.open();
    w.results->FarwardButton->click();
    w.results->BackButton->click();
    QCOMPARE(bench.answers.shown(),
             QStringList({"No Reports: There ar no Reports to open", "No Reports: There ar no Reports to open"}));
    QCOMPARE(w.results->Label20->text(), "");
  }

  // A report listed at start-up and gone since: the label names it, the
  // viewer complains.
  void browsingVanishedReport() {
    WorkbenchWindow bench;
    bench.app.writeFile("reports/gone.htm", "<p>gone</p>");
    TOakhorn_FFA &w = bench.open();
    QVERIFY(QFile::remove(bench.app.filePath("reports/gone.htm")));
    w.results->BackButton->click();
    QCOMPARE(w.results->Label20->text(), "gone.htm");
    QCOMPARE(bench.answers.shown().size(), 1);
    QVERIFY(bench.answers.shown().at(0).endsWith("Can't locate file: " + bench.app.filePath("reports/gone.htm")));
  }
};

QTEST_MAIN(TestSubmitPages)
#include "test_submitpages.moc"
