// The spider's sheet on "Step1 Site Info", driven through its controls: a
// whole site into saved sessions, the checks before a start, Abort with a
// page in flight, a save that fails, and the demo web's shop.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "platform/inifile.h"
#include "sites/sessionindex.h"
#include "tests/support/listtexts.h"
#include "tests/workbench/workbenchwindow.h"
#include "tools/demoweb/demosite.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/window/lamp.h"
#include "workbench/window/sessionpage.h"

namespace {

// Every test here runs against a local fake server through a WorkbenchWindow. It fills the contact
// fields, sets the URL, presses MapButton ("Get") and waits for MapButton to be enabled again.
// Then it checks the lamp, the lists, the MapStat text, the session records read back from disk,
// and the message boxes that bench.answers recorded. Replies to questions are queued in
// bench.answers before the press, and the test then checks that each queued reply was used. The
// texts below must match the boxes exactly, spacing included (two spaces before "?"), because
// checksBeforeStart compares whole strings.
const QString kNoUrl = "No Url: You have no Url to spider";
const QString kContactQuestion = "Missing Field: You have not completed the Contact Info.\n Do you want to continue  ?";
const QString kCategoryQuestion = "Missing Field: You have not selected a Category.\n Do you want to continue  ?";

// Every contact field the start checks, and a category; Address2 stays empty,
// as it may.
void fillContact(SiteInfoPage *page) {
  // Address2 is left out of this list. Each field gets its object name plus " given", so the
  // record checks can expect, for example, "email given" for the email field and "Country given"
  // for the country.
  for (QLineEdit *edit : {page->email, page->name, page->LastN, page->Company, page->Address1, page->City, page->State,
                          page->Phone, page->Fax, page->Zip, page->Country})
    edit->setText(edit->objectName() + " given");
  page->catagory->setCurrentText("Business");
}

// Reads a session back from the file that SessionRecord::filePath names under the bench's
// application folder. The checks therefore see what was written to disk, not what the widgets
// show.
SessionRecord savedRecord(const WorkbenchWindow &bench, const QString &name) {
  return SessionRecord::read(TIniFile(SessionRecord::filePath(bench.app.path(), name)), name);
}

}  // namespace

class TestSpiderWindow : public QObject {
  Q_OBJECT

  static SpiderSheet *sheet(WorkbenchWindow &bench) { return bench.window->siteInfo->TabSheet6; }

  // The idle state after a run ends, is aborted or is refused: not running, lamp red, Get enabled,
  // Abort disabled and the to-crawl list SiteToCr empty.
  static void expectIdle(WorkbenchWindow &bench) {
    SpiderSheet *s = sheet(bench);
    QVERIFY(!bench.window->spider->running());
    QCOMPARE(s->Panel36->color(), TLamp::Red);
    QVERIFY(s->MapButton->isEnabled());
    QVERIFY(!s->MapAbort->isEnabled());
    QCOMPARE(s->SiteToCr->count(), 0);
  }

  // Presses "Get" and waits until the run is idle again.
  static void spider(WorkbenchWindow &bench, const QString &url) {
    sheet(bench)->SiteUrl->setText(url);
    sheet(bench)->MapButton->click();
    // Get stays disabled while a run is active, so this polls for up to 10000 ms until the whole
    // run is over. A refused start leaves Get enabled, so the wait ends at once.
    QTRY_VERIFY_WITH_TIMEOUT(sheet(bench)->MapButton->isEnabled(), 10000);
  }

 private slots:
  // Three pages that link to one another and to another host: each page is
  // fetched once and saved as a session named after the host, numbered past
  // the names already saved, with the contact details and category entered.
  void wholeSiteBecomesSessions() {
    WorkbenchWindow bench;
    // A session "1271" is already saved and listed in the index, so the run's first new name must
    // be the next number, 1272.
    bench.writeSession("1271");
    TIniFile index(bench.app.filePath("data/session/session.mvd"));
    sessionindex::write(index, {"1271"});
    const QString start = bench.server.url();
    const QString elsewhere = QString("http://localhost:%1/elsewhere.htm").arg(bench.server.port());
    auto page = [&](const QByteArray &path, const QByteArray &body) {
      bench.server.route("GET", path, fake::Reply::text(200, "OK", body));
    };
    // The home page links /two.htm with quotes and three.htm relative and unquoted. Its meta
    // description and comma-separated keywords become session fields.
    page("/",
         "<html><head><title>Home</title><meta name=\"description\" content=\"The home page\">"
         "<meta name=\"keywords\" content=\"home, start, tools\"></head><body>"
         "<a href=\"/two.htm\">two</a> <a href=three.htm>three</a> <a href=\"" +
             elsewhere.toLatin1() + "\">away</a></body></html>");
    // The links back home use "/index.html". That path is never among the requests, and neither is
    // a second fetch of two.htm or three.htm.
    page("/two.htm", "<title>Two</title><body><a href=\"/index.html\">home</a><a href=\"three.htm\">3</a></body>");
    page("/three.htm", "<title>Three</title><body><a href=\"/\">home</a><a href=\"two.htm\">2</a></body>");

    TOakhorn_FFA &w = bench.open();
    SiteInfoPage *editor = w.siteInfo;
    SpiderSheet *s = sheet(bench);
    fillContact(editor);
    s->SiteUrl->setText(start);
    s->MapButton->click();

    // The run starts at once: the first page is in flight and in the editor.
    QCOMPARE(s->Panel36->color(), TLamp::Green);
    QVERIFY(!s->MapButton->isEnabled());
    QVERIFY(s->MapAbort->isEnabled());
    QCOMPARE(listTexts(s->SiteList), QStringList{start});
    QCOMPARE(s->SiteToCr->count(), 0);
    QCOMPARE(s->MapStat->toPlainText(), "Contacting... Please wait");
    // The editor already shows the first page under the next free session name.
    QCOMPARE(editor->Session_Name->text(), "1272");
    QCOMPARE(editor->urllist->text(), start);

    QTRY_VERIFY_WITH_TIMEOUT(s->MapButton->isEnabled(), 10000);
    expectIdle(bench);
    // Three pages saved; the link to the other host is not counted.
    QCOMPARE(s->MapStat->toPlainText(), "All Done...3 Urls Found and added to your Sessions");
    QCOMPARE(bench.answers.shown(), QStringList{});

    QStringList paths;
    for (const fake::Request &r : bench.server.requests()) {
      paths << QString::fromLatin1(r.target);
      QCOMPARE(QString::fromLatin1(r.header("Host")), QString("127.0.0.1:%1").arg(bench.server.port()));
    }
    // Fetch order follows the links as found: two.htm, which comes first on the home page, before
    // three.htm.
    QCOMPARE(paths, QStringList({"/", "/two.htm", "/three.htm"}));

    // "Urls Found" in the run's order, case ignored.
    QCOMPARE(listTexts(s->SiteList), QStringList({start, start + "/three.htm", start + "/two.htm"}));
    // The Website field holds the host and port of the start URL.
    QCOMPARE(w.Website->text(), QString("127.0.0.1:%1").arg(bench.server.port()));

    // 1271 stays first, and the new names follow in fetch order: 1273 holds "Two" and 1274 holds
    // "Three", as checked below.
    const QStringList names{"1271", "1272", "1273", "1274"};
    QCOMPARE(listTexts(editor->SesList), names);
    QCOMPARE(listTexts(w.sessions->SesList2), names);
    // The index file on disk holds the same four names as both lists.
    QCOMPARE(sessionindex::read(TIniFile(bench.app.filePath("data/session/session.mvd"))), names);

    const SessionRecord home = savedRecord(bench, "1272");
    QCOMPARE(home[SessionKey::url], start);
    QCOMPARE(home[SessionKey::title], "Home");
    QCOMPARE(home[SessionKey::description], "The home page");
    // "home, start, tools" is split at the commas with spaces trimmed: key 1 is "home", key 3 is
    // "tools" and key 4 is empty.
    QCOMPARE(home[SessionRecord::keywordKey(1)], "home");
    QCOMPARE(home[SessionRecord::keywordKey(3)], "tools");
    QCOMPARE(home[SessionRecord::keywordKey(4)], QString());
    QCOMPARE(home[SessionKey::email], "email given");
    QCOMPARE(home[SessionKey::country], "Country given");
    QCOMPARE(home[SessionKey::catagory], "Business");
    const SessionRecord three = savedRecord(bench, "1274");
    QCOMPARE(three[SessionKey::url], start + "/three.htm");
    QCOMPARE(three[SessionKey::title], "Three");
    // three.htm has no meta tags, so its description and keywords are empty, but the contact
    // fields are still copied in.
    QCOMPARE(three[SessionKey::description], QString());
    QCOMPARE(three[SessionRecord::keywordKey(1)], QString());
    QCOMPARE(three[SessionKey::name], "name given");
    QCOMPARE(savedRecord(bench, "1273")[SessionKey::title], "Two");
  }

  // The start checks in their order: a URL naming a host, the contact
  // details, the category. No to a question shows the sheet to complete.
  void checksBeforeStart_data() {
    QTest::addColumn<QString>("url");  // "*": the server's own
    // Space-separated object names of the fields to clear; "catagory" clears the combo box text
    // instead of a line edit.
    QTest::addColumn<QString>("emptied");
    // Answers to the questions, used in the order the questions appear.
    QTest::addColumn<QList<bool>>("replies");
    QTest::addColumn<QStringList>("boxes");
    // Object name of the tab shown afterwards. The test selects TabSheet2 first, so "TabSheet2"
    // means the sheet was not switched.
    QTest::addColumn<QString>("shownSheet");
    QTest::addColumn<bool>("starts");

    QTest::newRow("no url") << ""
                            << "" << QList<bool>{} << QStringList{kNoUrl} << "TabSheet2" << false;
    // A path with no host is refused like an empty URL. Fax is emptied here, yet no contact
    // question appears, so the URL check comes first.
    QTest::newRow("url without a host") << "/index.htm"
                                        << "Fax" << QList<bool>{} << QStringList{kNoUrl} << "TabSheet2" << false;
    QTest::newRow("all given") << "*"
                               << "" << QList<bool>{} << QStringList{} << "TabSheet2" << true;
    // Answering No to the contact question shows TabSheet1 and starts nothing.
    QTest::newRow("contact missing, No") << "*"
                                         << "Fax" << QList<bool>{false} << QStringList{kContactQuestion} << "TabSheet1"
                                         << false;
    // Yes goes on even though email is empty, and the page is saved.
    QTest::newRow("contact missing, Yes")
        << "*"
        << "email" << QList<bool>{true} << QStringList{kContactQuestion} << "TabSheet2" << true;
    QTest::newRow("category missing, No")
        << "*"
        << "catagory" << QList<bool>{false} << QStringList{kCategoryQuestion} << "TabSheet6" << false;
    // After Yes to the contact question, the category question follows; No there shows TabSheet6.
    QTest::newRow("both missing, Yes and No")
        << "*"
        << "Zip catagory" << QList<bool>{true, false} << QStringList{kContactQuestion, kCategoryQuestion} << "TabSheet6"
        << false;
    QTest::newRow("both missing, Yes and Yes")
        << "*"
        << "Zip catagory" << QList<bool>{true, true} << QStringList{kContactQuestion, kCategoryQuestion} << "TabSheet2"
        << true;
  }
  void checksBeforeStart() {
    QFETCH(QString, url);
    QFETCH(QString, emptied);
    QFETCH(QList<bool>, replies);
    QFETCH(QStringList, boxes);
    QFETCH(QString, shownSheet);
    QFETCH(bool, starts);

    WorkbenchWindow bench;
    bench.server.route("GET", "/", fake::Reply::text(200, "OK", "<title>Only</title>"));
    TOakhorn_FFA &w = bench.open();
    SiteInfoPage *editor = w.siteInfo;
    fillContact(editor);
    for (const QString &field : emptied.split(' ', Qt::SkipEmptyParts)) {
      if (field == "catagory")
        editor->catagory->setCurrentText(QString());
      else
        editor->findChild<QLineEdit *>(field)->clear();
    }
    // Set before the press so that shownSheet tells whether a check switched tabs.
    editor->PageControl1->setCurrentWidget(editor->TabSheet2);
    for (bool yes : replies) yes ? bench.answers.answerYes() : bench.answers.answerNo();

    spider(bench, url == "*" ? bench.server.url("/") : url);
    QCOMPARE(bench.answers.shown(), boxes);
    // Every queued reply was consumed, so each expected question was asked once.
    QCOMPARE(bench.answers.unusedReplies(), 0);
    QCOMPARE(editor->PageControl1->currentWidget()->objectName(), shownSheet);
    expectIdle(bench);
    QCOMPARE(bench.server.requests().size(), starts ? 1 : 0);
    // No session was saved beforehand in this test, so the first name given is 1271.
    QCOMPARE(listTexts(editor->SesList), starts ? QStringList{"1271"} : QStringList{});
    QCOMPARE(sheet(bench)->MapStat->toPlainText(), starts ? "All Done...1 Urls Found and added to your Sessions" : "");
  }

  // Abort with a page half sent: the page is not saved, the links it
  // brought are not fetched, and the sheet is idle again.
  void abortWithAPageInFlight() {
    WorkbenchWindow bench;
    // The 200 spaces make the body longer than the first chunk.
    fake::Reply slow = fake::Reply::text(
        200, "OK", "<title>Slow</title><a href=\"/next.htm\">n</a>" + QByteArray(200, ' ') + "<p>rest</p>");
    // The first 60 bytes go out at once and the rest is held for 60 s. The title and the link
    // together take 44 bytes, so the link is queued while the page is still open.
    slow.chunks = {60};
    slow.chunkDelayMs = 60000;
    bench.server.route("GET", "/", slow);
    bench.server.route("GET", "/next.htm", fake::Reply::text(200, "OK", "<title>Next</title>"));
    TOakhorn_FFA &w = bench.open();
    fillContact(w.siteInfo);
    SpiderSheet *s = sheet(bench);
    s->SiteUrl->setText(bench.server.url("/"));
    s->MapButton->click();
    // Waits until next.htm is queued, which proves the page has been partly read.
    QTRY_COMPARE(listTexts(s->SiteToCr), QStringList{bench.server.url("/next.htm")});

    s->MapAbort->click();
    QTRY_VERIFY(s->MapButton->isEnabled());
    expectIdle(bench);
    QCOMPARE(s->MapStat->toPlainText(), "All Done...0 Urls Found and added to your Sessions");
    // Both URLs stay in "Urls Found" even though next.htm was never fetched.
    QCOMPARE(listTexts(s->SiteList), QStringList({bench.server.url("/"), bench.server.url("/next.htm")}));
    QCOMPARE(listTexts(w.siteInfo->SesList), QStringList{});
    // Gives any late fetch of next.htm time to reach the server; still only "/" was requested.
    QTest::qWait(50);
    QCOMPARE(bench.server.requests().size(), 1);
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  // What a run reports comes many lines to a page; the sheet draws it
  // together, a few times a run, and shows the whole of it when the run ends.
  void aPageOfManyLinksIsShownTogether() {
    WorkbenchWindow bench;
    QByteArray home = "<title>Home</title>";
    // Builds 300 links on a single page, so one page produces many status reports.
    for (int i = 0; i < 300; ++i) home += "<a href=\"/p" + QByteArray::number(i) + ".htm\">p</a>";
    bench.server.route("GET", "/", fake::Reply::text(200, "OK", home));
    TOakhorn_FFA &w = bench.open();
    fillContact(w.siteInfo);
    QSignalSpy told(w.spider, &SpiderRun::status);
    QSignalSpy drawn(sheet(bench)->MapStat, &QPlainTextEdit::textChanged);
    spider(bench, bench.server.url("/"));
    QVERIFY(sheet(bench)->SiteList->count() > 300);
    QCOMPARE(sheet(bench)->MapStat->toPlainText(), "All Done...1 Urls Found and added to your Sessions");
    // More than 600 status signals came from this run, that is, over two for each link.
    QVERIFY2(told.size() > 600, qPrintable(QString::number(told.size())));
    // The text was redrawn fewer than a quarter as many times as the run reported, yet its final
    // text is complete.
    QVERIFY2(drawn.size() < told.size() / 4, qPrintable(QString("%1 of %2").arg(drawn.size()).arg(told.size())));
  }

  // The pages a run saves join "Saved Sessions" a few at a time, in the
  // order saved, and all of them by the run's end.
  void savedPagesAreListedTogether() {
    WorkbenchWindow bench;
    QByteArray home = "<title>Home</title>";
    for (int i = 0; i < 40; ++i) home += "<a href=\"/p" + QByteArray::number(i) + ".htm\">p</a>";
    bench.server.route("GET", "/", fake::Reply::text(200, "OK", home));
    for (int i = 0; i < 40; ++i)
      bench.server.route("GET", "/p" + QByteArray::number(i) + ".htm", fake::Reply::text(200, "OK", "<title>P</title>"));
    TOakhorn_FFA &w = bench.open();
    fillContact(w.siteInfo);
    // Counts insert events rather than rows, so batched additions show up as fewer events.
    QSignalSpy listed(w.siteInfo->SesList->model(), &QAbstractItemModel::rowsInserted);
    spider(bench, bench.server.url("/"));
    QCOMPARE(w.siteInfo->SesList->count(), 41);
    QCOMPARE(listTexts(w.siteInfo->SesList), w.siteInfo->savedSessions().toStringList());
    QCOMPARE(listTexts(w.sessions->SesList2), w.siteInfo->savedSessions().toStringList());
    // 41 rows arrived in fewer than 41 inserts, so rows were added several at a time.
    QVERIFY2(listed.size() < 41, qPrintable(QString::number(listed.size())));
  }

  // A save that fails is reported, ends the run at that page and leaves the
  // sheet idle; the next "Get" runs afresh.
  void failedSaveEndsTheRun() {
    WorkbenchWindow bench;
    bench.server.route("GET", "/", fake::Reply::text(200, "OK", "<title>Home</title><a href=\"/a.htm\">a</a>"));
    bench.server.route("GET", "/a.htm", fake::Reply::text(200, "OK", "<title>A</title>"));
    TOakhorn_FFA &w = bench.open();
    fillContact(w.siteInfo);
    // With the session folder gone, the first save cannot be written.
    QVERIFY(QDir(bench.app.filePath("data/session")).removeRecursively());

    spider(bench, bench.server.url("/"));
    expectIdle(bench);
    // Exactly one box, an error, whose text begins with "Unable to write to ".
    QCOMPARE(bench.answers.boxes().size(), 1);
    QCOMPARE(bench.answers.boxes()[0].kind, messages::BoxKind::Error);
    QVERIFY2(bench.answers.boxes()[0].text.startsWith("Unable to write to "),
             qPrintable(bench.answers.boxes()[0].text));
    // The status stays at the step that failed, with no "All Done" line.
    QCOMPARE(sheet(bench)->MapStat->toPlainText(), "Adding Url To Session List...");
    // Only "/" was fetched; the run ended before following the link to a.htm.
    QCOMPARE(bench.server.requests().size(), 1);
    QCOMPARE(listTexts(w.siteInfo->SesList), QStringList{});

    QVERIFY(QDir().mkpath(bench.app.filePath("data/session")));
    bench.answers.clear();
    spider(bench, bench.server.url("/"));
    QCOMPARE(sheet(bench)->MapStat->toPlainText(), "All Done...2 Urls Found and added to your Sessions");
    // The second run gets both pages and names them from 1271, so the failed save used up no
    // number.
    QCOMPARE(listTexts(w.siteInfo->SesList), QStringList({"1271", "1272"}));
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  // The demo web's shop: every page once, in the order found, nothing from
  // outside it.
  void demoShopBecomesSessions() {
    WorkbenchWindow bench;
    DemoSite demo;
    // Every request goes to the demo site's handler.
    bench.server.setFallback([&demo](const fake::Request &r) { return demo.handle(r); });
    TOakhorn_FFA &w = bench.open();
    fillContact(w.siteInfo);
    spider(bench, bench.server.url("/site"));
    expectIdle(bench);
    QCOMPARE(sheet(bench)->MapStat->toPlainText(), "All Done...4 Urls Found and added to your Sessions");
    QStringList paths;
    for (const fake::Request &r : bench.server.requests()) paths << QString::fromLatin1(r.target);
    // Four pages, in the order their links were found, each requested once.
    QCOMPARE(paths, QStringList({"/site", "/site/products.htm", "/site/about.htm", "/site/contact.htm"}));
    QStringList titles;
    for (const QString &name : listTexts(w.siteInfo->SesList)) titles << savedRecord(bench, name)[SessionKey::title];
    QCOMPARE(titles,
             QStringList({"Greenleaf Garden Tools", "Greenleaf Products", "About Greenleaf", "Contact Greenleaf"}));
    // 1271 is the first name saved, and it holds the shop's home page.
    const SessionRecord home = savedRecord(bench, "1271");
    QCOMPARE(home[SessionKey::description], "Hand-made garden tools, sold from the demo web.");
    QCOMPARE(home[SessionRecord::keywordKey(5)], "hoes");
    QCOMPARE(bench.answers.shown(), QStringList{});
  }
};

QTEST_MAIN(TestSpiderWindow)
#include "test_spiderwindow.moc"
