/*
 * Drives AutoExtractor against a local fake HTTP server and checks what it reports. Each test
 * builds an Input from a URL, known site lines and batch entries, and starts an extraction. A
 * Report records every signal, and the test waits until analysed or failed arrives. It then
 * compares the events, the outcome and the fields of the resulting site definition. The cases
 * cover refusals before any fetch, outcomes by page, redirects, stopping early on a stalled page,
 * abort, the page cap, transport failures and two runs in a row on one extractor.
 */
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include "platform/httpcli.h"
#include "tests/support/fakeserver.h"
#include "workbench/extractor/autoextractor.h"

namespace {

// Fixtures are read from the directory named by FFA_FIXTURES_DIR. A missing fixture aborts the
// whole test program with qFatal instead of failing one case.
QByteArray fixture(const QString &name) {
  QFile file(QStringLiteral(FFA_FIXTURES_DIR "/") + name);
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
  return file.readAll();
}

// Everything the extractor reported, in order.
struct Report {
  QStringList events;
  AutoExtractor::Outcome outcome = AutoExtractor::Outcome::RequirementsNotMet;
  formanalyser::WorkbenchAnalysis analysis;
  // Either end signal sets this flag. Tests poll it with QTRY_VERIFY, so it is the only sign that
  // an asynchronous extraction is over.
  bool ended = false;  // analysed or failed

  // Each signal adds one line to events in arrival order, so tests can compare the whole sequence,
  // including that no extra signal came.
  void watch(AutoExtractor &extractor) {
    QObject::connect(&extractor, &AutoExtractor::refused, [this](const QString &text, const QString &caption) {
      events << "refused: " + text + " / " + caption;
    });
    QObject::connect(&extractor, &AutoExtractor::siteExists,
                     [this](const QString &name, const QString &text, const QString &caption) {
                       events << "siteExists " + name + ": " + text + " / " + caption;
                     });
    QObject::connect(&extractor, &AutoExtractor::fetching, [this] { events << "fetching"; });
    QObject::connect(&extractor, &AutoExtractor::analysed,
                     [this](AutoExtractor::Outcome o, const formanalyser::WorkbenchAnalysis &a) {
                       events << "analysed";
                       outcome = o;
                       analysis = a;
                       ended = true;
                     });
    QObject::connect(&extractor, &AutoExtractor::failed,
                     [this](const formanalyser::WorkbenchAnalysis &a, const QString &message) {
                       events << "failed: " + message;
                       analysis = a;
                       ended = true;
                     });
  }
  QString field(SiteField f) const { return analysis.definition[f]; }
};

// The category types Cat1 to Cat3 are always given. Site lines are passed through assign in the
// name=url| form used by the refusal rows.
AutoExtractor::Input input(const QString &url, const QStringList &siteLines = {}, const QStringList &batch = {}) {
  AutoExtractor::Input in;
  in.url = url;
  in.batchList = batch;
  in.sites.assign(siteLines);
  in.categoryTypes = {"Cat1", "Cat2", "Cat3"};
  return in;
}

// A page whose end never comes: no length, and the connection held open.
fake::Reply endless(const QByteArray &body) {
  fake::Reply reply = fake::Reply::text(200, "OK", body);
  // With no length and the connection held open, only the extractor's own early stop, abort or
  // page cap can end the fetch.
  reply.sendLength = false;
  reply.holdOpen = true;
  return reply;
}

// Opens a POST form to add.cgi that already holds the URL input. Rows append further inputs and
// the closing tag.
const QByteArray FormHead = "<html><body><form method=post action=add.cgi><input name=url>";

}  // namespace

class TestAutoExtractor : public QObject {
  Q_OBJECT
  fake::FakeServer server;

 private slots:
  void initTestCase() { QVERIFY(server.listen()); }
  // One server lives across all tests, so its request log is cleared before each test to keep
  // request counts per test.
  void init() { server.clearLog(); }

  void refusals_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<QString>("event");
    const QString invalid = "refused: The url you have entered is invalid. / Url Incomplete";
    const QString batch = "refused: This page is already included in the batch submissions. / FFA Already Exists";
    const QString exists = ": The site already exists in the database. / Cannot add to database";
    QTest::newRow("the initial text") << "http://" << QStringList{} << QStringList{} << invalid;
    QTest::newRow("nine characters") << "http:/a.b" << QStringList{} << QStringList{} << invalid;
    QTest::newRow("no dot") << "http://localhost/ffa" << QStringList{} << QStringList{} << invalid;
    QTest::newRow("ten characters with a dot pass to the batch check")
        << "http://a.b" << QStringList{} << QStringList{"a.b"} << batch;
    QTest::newRow("a batch entry anywhere in the URL")
        << "http://www.linkhub.com/ffa/page.html" << QStringList{} << QStringList{"pagering", "hub.com/f"} << batch;
    // The batch entry LINKHUB does not match linkhub.com because batch matching is case sensitive.
    // The row therefore falls through to the database check, which finds the stored site with the
    // same host and path.
    QTest::newRow("batch entries match case; same host and path")
        << "http://www.linkhub.com/ffa/page.html" << QStringList{"linkhub=http://www.linkhub.com/ffa/page.html|"}
        << QStringList{"LINKHUB"} << "siteExists linkhub" + exists;
    QTest::newRow("scheme and port play no part")
        << "https://www.ffa.com:81/links.html" << QStringList{"ffa=http://www.ffa.com/links.html|"} << QStringList{}
        << "siteExists ffa" + exists;
    QTest::newRow("name equal but for case")
        << "http://www.ffa.com/links.html" << QStringList{"FFA=http://www.ffa.com/links.html|"} << QStringList{}
        << "siteExists FFA" + exists;
    // Buffalo has another host and is not named. ffa1 has the same host and path as the typed URL,
    // so it is the site reported.
    QTest::newRow("a numbered site; the base only inside a longer name")
        << "http://www.ffa.com/links.html"
        << QStringList{"Buffalo=http://www.buffalo.com/links.html|", "ffa1=http://www.ffa.com/links.html|"}
        << QStringList{} << "siteExists ffa1" + exists;
  }
  void refusals() {
    QFETCH(QString, url);
    QFETCH(QStringList, sites);
    QFETCH(QStringList, batch);
    QFETCH(QString, event);
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    // A refusal returns false from start, emits exactly one event and leaves the HTTP client idle,
    // so nothing was fetched.
    QVERIFY(!extractor.start(input(url, sites, batch)));
    QCOMPARE(report.events, QStringList{event});
    QVERIFY(!extractor.running());
    QVERIFY(!extractor.HTTP9->Busy());
  }

  void outcomes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("catType");
    using O = AutoExtractor::Outcome;
    QTest::newRow("category list of type 3") << "ffa-lowercase.html" << 200 << int(O::MeetsRequirements) << "Cat3";
    QTest::newRow("no category list") << "links-classic.html" << 200 << int(O::MeetsRequirements) << "";
    QTest::newRow("category list of no known type") << "ffa-twoforms.html" << 200 << int(O::CategoryTypeUnknown) << "";
    QTest::newRow("no URL variable") << "guestbook.html" << 200 << int(O::RequirementsNotMet) << "";
    // The status code is not held against the page: a 404 page that holds the form still meets the
    // requirements.
    QTest::newRow("a 404 page holding the form") << "ffa-lowercase.html" << 404 << int(O::MeetsRequirements) << "Cat3";
  }
  void outcomes() {
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(int, outcome);
    QFETCH(QString, catType);
    // Each row serves its fixture under /ffa/ with the row's status. The reason text is only ever
    // OK or Not Found.
    server.route("GET", "/ffa/" + file.toLatin1(),
                 fake::Reply::text(status, status == 200 ? "OK" : "Not Found", fixture(file)));
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    const QString url = server.url("/ffa/" + file);
    QVERIFY(extractor.start(input(url)));
    QVERIFY(extractor.running());
    QTRY_VERIFY(report.ended);
    QVERIFY(!extractor.running());
    QCOMPARE(report.events, (QStringList{"fetching", "analysed"}));
    QCOMPARE(int(report.outcome), outcome);
    QCOMPARE(report.field(SiteField::Cat_Type), catType);
    // A page that meets the requirements, or whose category type is unknown, is expected to be
    // named "127". A page that does not meet them gets no name.
    QCOMPARE(report.analysis.definition.name,
             outcome == int(AutoExtractor::Outcome::RequirementsNotMet) ? QString() : QString("127"));
    // Exactly one request shows the page was fetched once, with no retry.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().target, "/ffa/" + file.toLatin1());
  }

  void lowercasePageInFull() {
    server.route("GET", "/ffa/index.html", fake::Reply::text(200, "OK", fixture("ffa-lowercase.html")));
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    const QString url = server.url("/ffa/index.html");
    // Same name, another path: not refused, numbered past it.
    QVERIFY(extractor.start(input(url, {"127=" + server.url("/ffa/other.html") + "|"})));
    QTRY_VERIFY(report.ended);
    const SiteDefinition &def = report.analysis.definition;
    QCOMPARE(def.name, QString("1271"));
    QCOMPARE(def[SiteField::Site_Url], url);
    QCOMPARE(def[SiteField::cgi_url], server.url("/ffa/add.cgi"));
    QVERIFY(def.isPost());
    QCOMPARE(def[SiteField::Url_Name], QString("url"));
    QCOMPARE(def[SiteField::Catagory_Name], QString("catagory"));
    // The expected hidden field is a query-style piece starting with &, taken from the fixture's
    // form.
    QCOMPARE(def[SiteField::Hidden], QString("&action=add"));
  }

  // The page behind redirects is analysed: the site keeps the typed URL,
  // and the form's relative action is joined to where the page came from.
  void pageBehindRedirects() {
    // A 301 to a relative path is followed by a 302 to an absolute URL ending in a slash. The
    // final base is therefore /ffa/new/, and the relative add.cgi resolves to /ffa/new/add.cgi.
    server.route("GET", "/old/links.html", fake::Reply::redirect("/ffa/new", 301, "Moved Permanently"));
    server.route("GET", "/ffa/new", fake::Reply::redirect(server.url("/ffa/new/").toLatin1(), 302));
    server.route("GET", "/ffa/new/", fake::Reply::text(200, "OK", fixture("ffa-lowercase.html")));
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    const QString url = server.url("/old/links.html");
    QVERIFY(extractor.start(input(url)));
    QTRY_VERIFY(report.ended);
    QCOMPARE(report.events, (QStringList{"fetching", "analysed"}));
    QCOMPARE(int(report.outcome), int(AutoExtractor::Outcome::MeetsRequirements));
    const SiteDefinition &def = report.analysis.definition;
    QCOMPARE(def.name, QString("127"));
    QCOMPARE(def[SiteField::Site_Url], url);
    QCOMPARE(def[SiteField::cgi_url], server.url("/ffa/new/add.cgi"));
    // Three requests were made: the typed URL and one for each redirect hop.
    QCOMPARE(server.requests().size(), 3);
  }

  // The page's rest never comes: only the early stop ends the fetch.
  void earlyStop_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<qsizetype>>("pieces");
    QTest::addColumn<QString>("title");
    const QByteArray split = FormHead + "<input name=title></FORM>";
    QTest::newRow("in one piece") << QByteArray(split + "<p>links...") << QList<qsizetype>{} << "title";
    // The pieces are handed to the reply's chunks. The offsets fall four bytes before the end of
    // </FORM> or of the URL input, so the pattern arrives split across two reads 50 ms apart.
    QTest::newRow("</FORM> split over two pieces")
        << QByteArray(split + "<p>links...") << QList<qsizetype>{split.size() - 4} << "title";
    QTest::newRow("URL input split over two pieces")
        << QByteArray(split + "<p>links...") << QList<qsizetype>{FormHead.size() - 4} << "title";
    const QByteArray earlier = "<form action=s.cgi method=get><input name=q></FORM>" + FormHead;
    // The first form closes before any URL input exists, so its end must not stop the fetch. The
    // stop has to wait for the end of the later form.
    QTest::newRow("a </FORM> before the URL input does not stop")
        << QByteArray(earlier + "<input name=title></form>") << QList<qsizetype>{earlier.size()} << "title";
    // An upper-case NAME attribute still yields the URL input. This form has no title input, so
    // the expected title name is empty.
    QTest::newRow("lower case") << QByteArray("<form method=post action=add.cgi><input NAME=\"url\"></form>")
                                << QList<qsizetype>{} << "";
    // Read as the analysis reads the page: these end no form.
    const QByteArray commented = FormHead + "<!-- </FORM> -->";
    QTest::newRow("an end tag in a comment does not stop")
        << QByteArray(commented + "<input name=title></FORM>") << QList<qsizetype>{commented.size()} << "title";
    const QByteArray scripted = FormHead + "<script>s = '</FORM>';</script>";
    QTest::newRow("an end tag in a script does not stop")
        << QByteArray(scripted + "<input name=title></FORM>") << QList<qsizetype>{scripted.size()} << "title";
  }
  void earlyStop() {
    QFETCH(QByteArray, body);
    QFETCH(QList<qsizetype>, pieces);
    QFETCH(QString, title);
    fake::Reply reply = endless(body);
    reply.chunks = pieces;
    reply.chunkDelayMs = 50;
    server.route("GET", "/stall.html", reply);
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    QVERIFY(extractor.start(input(server.url("/stall.html"))));
    QTRY_VERIFY(report.ended);
    QCOMPARE(report.events.last(), QString("analysed"));
    QCOMPARE(int(report.outcome), int(AutoExtractor::Outcome::MeetsRequirements));
    QCOMPARE(report.field(SiteField::Title_Name), title);
    // The extractor must close the held-open connection itself once it stops early, so the server
    // is left with no open connection.
    QTRY_COMPARE(server.openConnections(), 0);
  }

  void abortAnalysesWhatArrived() {
    server.route("GET", "/ffa/slow.html", endless(FormHead + "<input name=email>"));
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    QVERIFY(extractor.start(input(server.url("/ffa/slow.html"))));
    // Waiting for received bytes makes the abort hit a fetch that already holds part of the page.
    QTRY_VERIFY(extractor.HTTP9->ReceivedBytes() > 0);
    QVERIFY(!extractor.start(input(server.url("/ffa/slow.html"))));  // no second extraction meanwhile
    // Abort ends in analysed, not failed: the part of the page that had arrived is analysed.
    extractor.abort();
    QTRY_VERIFY(report.ended);
    QCOMPARE(report.events, (QStringList{"fetching", "analysed"}));
    QCOMPARE(report.field(SiteField::Url_Name), QString("url"));
    QCOMPARE(report.field(SiteField::cgi_url), server.url("/ffa/add.cgi"));
    // An unclosed form runs to the end of what arrived.
    QCOMPARE(report.field(SiteField::Email_Name), QString("email"));
    QCOMPARE(server.requests().size(), 1);
    QTRY_COMPARE(server.openConnections(), 0);
  }

  void pageCap() {
    QByteArray body = FormHead + "<input name=title>";
    // PageCap filler bytes push the email input past the cap, while the title input sits before
    // it.
    body += QByteArray(AutoExtractor::PageCap, 'x');
    body += "<input name=email></form>";
    server.route("GET", "/huge.html", endless(body));
    AutoExtractor extractor;
    Report report;
    report.watch(extractor);
    QVERIFY(extractor.start(input(server.url("/huge.html"))));
    QTRY_VERIFY(report.ended);
    QCOMPARE(report.events.last(), QString("analysed"));
    // ReceivedBytes equals PageCap, so reading stopped at the cap although the connection stayed
    // open.
    QCOMPARE(extractor.HTTP9->ReceivedBytes(), AutoExtractor::PageCap);
    QCOMPARE(report.field(SiteField::Title_Name), QString("title"));
    QCOMPARE(report.field(SiteField::Email_Name), QString());
  }

  void failures_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("urlName");
    QTest::newRow("unreachable host") << "gone"
                                      << "Connection refused"
                                      << "";
    QTest::newRow("closed mid-page: the part that arrived") << "closes"
                                                            << "Connection closed by server"
                                                            << "url";
    QTest::newRow("stalls mid-page: the part that arrived") << "stalls"
                                                            << "Connection timed out"
                                                            << "url";
    QTest::newRow("redirected in a loop") << "loops"
                                          << "Redirect loop"
                                          << "";
  }
  void failures() {
    QFETCH(QString, server);
    QFETCH(QString, message);
    QFETCH(QString, urlName);
    QString url;
    if (server == "gone") {
      // Listening and then closing yields a local port that nothing listens on, so the connection
      // is refused.
      QTcpServer gone;
      QVERIFY(gone.listen(QHostAddress::LocalHost));
      url = QString("http://127.0.0.1:%1/ffa.html").arg(gone.serverPort());
      gone.close();
    } else if (server == "loops") {
      // loop.html redirects relatively to loop2.html, and loop2.html returns to loop.html with a
      // 307, so the redirects never end.
      this->server.route("GET", "/loop.html", fake::Reply::redirect("loop2.html"));
      this->server.route("GET", "/loop2.html", fake::Reply::redirect("/loop.html", 307, "Temporary Redirect"));
      url = this->server.url("/loop.html");
    } else {
      // The body holds the whole form plus padding. closeAfter is set to five bytes past FormHead,
      // inside the title input, so the part that arrives holds the URL input but not the title
      // input.
      fake::Reply reply = fake::Reply::text(200, "OK", FormHead + "<input name=title></form>" + QByteArray(400, ' '));
      reply.closeAfter = FormHead.size() + 5;
      // In the stall row the body is cut at the same point and sent with no length over a
      // held-open connection. Only the idle timeout ends it.
      if (server == "stalls") {
        reply.body.truncate(reply.closeAfter);
        reply.closeAfter = -1;
        reply.sendLength = false;
        reply.holdOpen = true;
      }
      this->server.route("GET", "/cut.html", reply);
      url = this->server.url("/cut.html");
    }
    AutoExtractor extractor;
    // A 200 ms idle timeout keeps the stall row short.
    extractor.HTTP9->IdleTimeout = 200;
    Report report;
    report.watch(extractor);
    QVERIFY(extractor.start(input(url)));
    QTRY_VERIFY(report.ended);
    QCOMPARE(report.events, (QStringList{"fetching", "failed: " + message}));
    // A failure still carries the analysis of what arrived. The URL input name is found in the
    // rows that were cut mid-page and is empty where no page came.
    QCOMPARE(report.field(SiteField::Url_Name), urlName);
    QVERIFY(!extractor.running());
  }

  // A finished extraction leaves nothing behind for the next one.
  void oneAfterAnother() {
    server.route("GET", "/a.html", fake::Reply::text(200, "OK", fixture("ffa-lowercase.html")));
    server.route("GET", "/b.html", fake::Reply::text(200, "OK", fixture("guestbook.html")));
    AutoExtractor extractor;
    Report first, second;
    first.watch(extractor);
    QVERIFY(extractor.start(input(server.url("/a.html"))));
    QTRY_VERIFY(first.ended);
    // The second Report is connected after the first run has ended. The first Report still listens
    // but is not checked again.
    second.watch(extractor);
    QVERIFY(extractor.start(input(server.url("/b.html"))));
    QTRY_VERIFY(second.ended);
    QCOMPARE(int(second.outcome), int(AutoExtractor::Outcome::RequirementsNotMet));
    // formFound false on the guestbook page shows that nothing of the first page's form carried
    // over.
    QVERIFY(!second.analysis.formFound);
  }
};

QTEST_GUILESS_MAIN(TestAutoExtractor)
#include "test_autoextractor.moc"
