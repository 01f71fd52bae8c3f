/*
 * Exercises CrawlerRun by driving its two ScriptedClient instances, one for the engine and one for
 * pages, by hand. The checks look at the requests both clients log and at the signals the run
 * emits. Each test builds a Fixture, calls Start, then feeds replies, chunks, failures or cancels
 * into the scripted clients and compares the shared log, status texts and counters. The run polls
 * every Poll ms, and some requests start from that poll rather than from a reply. Those are
 * awaited with QTRY_ macros, and quietFor checks that nothing more goes out. Settings come through
 * a lambda that returns f.settings, so changes to f.settings made after Start still reach the run.
 */
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "crawler/core/crawlerrun.h"
#include "platform/errors.h"
#include "tests/crawler/scriptedclient.h"

// These declarations let QTest::addColumn and QFETCH carry the two enum types as data-driven test
// columns.
Q_DECLARE_METATYPE(CrawlerRun::StartResult)
Q_DECLARE_METATYPE(ScriptedClient::Failure)

namespace {

// Engine root given to the run. Queries and result-page links are built from it, and pageLink cuts
// exactly this prefix off.
const QString Root = "http://127.0.0.1:8741/altavista";
// Poll interval handed to the run. Waits such as 2 * Poll + 20 are sized from it, so they outlast
// at least two poll ticks.
constexpr int Poll = 30;  // ms

// Builds the engine URL for one keyword combination: t1 comes from the first keyword group, b2
// from the fourth, and x and y from the middle groups. For example, query("a", "q") gives
// engineQueryUrl(Root, "(a)+and+(x)+and+(y)+and+(q)").
QString query(const QString &t1, const QString &b2) {
  return engineQueryUrl(Root, "(" + t1 + ")+and+(x)+and+(y)+and+(" + b2 + ")");
}
// Full URL of a further result page for the (a, p) combination. Answers carry it relative to Root
// via pageLink, and the run is expected to request it as this full URL.
const QString P2 = Root + "/cgi-bin/query?pg=aq&q=(a)+and+(x)+and+(y)+and+(p)&r=ffa&stq=10";

// One search-result line in the form the engine answer parser takes links from. The link is
// converted with toLatin1, so test URLs stay ASCII.
QByteArray result(const QString &link) { return "<b>1.</b><a href=\"" + link.toLatin1() + "\">Site</a>\r\n"; }
// Writes a result-page link relative to Root by dropping Root.size() leading characters. For P2
// this leaves "/cgi-bin/query?pg=aq&...".
QByteArray pageLink(const QString &url) { return "<a href=\"" + url.mid(Root.size()).toLatin1() + "\">[2]</a>\r\n"; }

// A form recognition that looks at the whole page in its first step.
struct AtOnce : PageRecognition {
  // Keeps a reference to the page, so the CrawlPage must outlive this recognition object.
  AtOnce(const std::function<bool(CrawlPage &)> &look, CrawlPage &page) : look(look), page(page) {}
  // Runs the whole look in one step and returns true, which ends the recognition after this single
  // step.
  bool step() override {
    found = look(page);
    return true;
  }
  // Reports what look returned. A page whose recognition saved is not counted as rejected, as
  // pageTimeOut shows with one of two pages saved.
  bool saved() const override { return found; }
  std::function<bool(CrawlPage &)> look;
  CrawlPage &page;
  bool found = false;
};

// A run over two scripted clients, with every signal it gives recorded.
struct Fixture {
  // Both clients append to this one list, one entry per started request ("engine <url>" or "page
  // <url>"), so it records the order of all requests.
  QStringList log;
  // Raw pointers into the clients, which the run owns after the moves below. They are valid only
  // while run lives.
  ScriptedClient *engine = nullptr;
  ScriptedClient *page = nullptr;
  CrawlerSettings settings;
  QString settingsError;  // reading the settings raises this, when set
  std::unique_ptr<CrawlerRun> run;
  // Each list gathers every value its signal emitted, in order.
  QStringList engineStatus, crawlerStatus, shown, added, errors;
  // Holds the runningChanged values, so {true, false} means one start followed by one end.
  QList<bool> looks;
  QList<qint64> currentString;
  // Each counter keeps the last value its signal carried, not a sum.
  int engineQueries = 0, crawled = 0, rejected = 0;

  Fixture() {
    // The first and fourth groups have two words each, so there are 2 × 1 × 1 × 2 = 4
    // combinations, queried as (a,p), (a,q), (b,p), (b,q).
    settings.keywords = {{"a", "b"}, {"x"}, {"y"}, {"p", "q"}};
    settings.extract = {"links.htm", "ffa.htm"};
    settings.ignore = {"?", "=", "&"};
    // Ckb 200 gives a page limit of 200000 bytes, as pageSizeLimit shows: 200000 bytes are read
    // whole and 200001 are cut.
    settings.Ckb = "200";
    settings.Csec = "30";
    // The "String #:" combination number that Start uses when no list is open. A value of "0"
    // makes Start return BadStringNumber.
    settings.Cstring = "1";
    // Both clients share the fixture's log, so one list holds the interleaved order of engine and
    // page requests.
    auto e = std::make_unique<ScriptedClient>("engine", log);
    auto p = std::make_unique<ScriptedClient>("page", log);
    engine = e.get();
    page = p.get();
    // The lambda captures this, so the Fixture must stay in place while run lives. It runs on
    // every settings read, which lets tests change settings, or make the read throw, in the middle
    // of a run.
    run = std::make_unique<CrawlerRun>(std::move(e), std::move(p), [this] {
      if (!settingsError.isEmpty()) throw AppError(settingsError);
      return settings;
    });
    run->setEngineRoot(Root);
    run->setPollInterval(Poll);
    // Acts as an opened list at combination 1. startChecksTheNumbers sets 0 instead, meaning no
    // list is open.
    run->setStringNumber(1);
    CrawlerRun *r = run.get();
    QObject::connect(r, &CrawlerRun::engineStatus, [this](const QString &t) { engineStatus << t; });
    QObject::connect(r, &CrawlerRun::crawlerStatus, [this](const QString &t) { crawlerStatus << t; });
    QObject::connect(r, &CrawlerRun::urlShown, [this](const QString &t) { shown << t; });
    QObject::connect(r, &CrawlerRun::foundUrlsAdded, [this](const QStringList &t) { added << t; });
    QObject::connect(r, &CrawlerRun::runningChanged, [this](bool on) { looks << on; });
    QObject::connect(r, &CrawlerRun::currentStringChanged, [this](qint64 n) { currentString << n; });
    QObject::connect(r, &CrawlerRun::engineQueriesChanged, [this](int n) { engineQueries = n; });
    QObject::connect(r, &CrawlerRun::crawledChanged, [this](int n) { crawled = n; });
    QObject::connect(r, &CrawlerRun::rejectedChanged, [this](int n) { rejected = n; });
    QObject::connect(r, &CrawlerRun::errorRaised, [this](const QString &t) { errors << t; });
  }

  // Installs a recognition factory that gives each crawled page a one-step AtOnce calling look.
  void recogniseAtOnce(const std::function<bool(CrawlPage &)> &look) {
    run->setFormRecognition(
        [look](CrawlPage &page) -> std::unique_ptr<PageRecognition> { return std::make_unique<AtOnce>(look, page); });
  }

  // Nothing more is requested for this long.
  bool quietFor(int ms) {
    const QStringList before = log;
    QTest::qWait(ms);
    return log == before;
  }
};

}  // namespace

// Each slot is one scenario. Data-driven slots pair with a _data slot that supplies their rows.
class TestCrawlerRun : public QObject {
  Q_OBJECT

 private slots:
  // With "Contact Engine only when needed", a further result page waits
  // until the crawl queue is empty; new queries go out at once.
  void requestLogWithEngineContact() {
    Fixture f;
    QCOMPARE(f.run->Start(), CrawlerRun::StartResult::Started);
    QCOMPARE(f.looks, QList<bool>{true});
    QCOMPARE(f.log, QStringList{"engine " + query("a", "p")});

    // The answer holds one result and a link to P2. With engine contact on, the run defers P2, so
    // no engine request follows at once.
    f.engine->reply(result("http://s1.example/links.htm") + pageLink(P2));
    QVERIFY(f.run->engineDeferred());
    // Right after the reply neither the deferred P2 nor the crawl has started. Only the poll
    // begins the page fetch.
    QCOMPARE(f.log.size(), 1);
    QTRY_COMPARE(f.log.size(), 2);  // the poll starts the crawl
    QCOMPARE(f.log.last(), QString("page http://s1.example/links.htm"));

    // This page leaves the crawl queue empty, so the deferred P2 goes out immediately.
    f.page->reply("<html>no links here</html>");
    QCOMPARE(f.log.last(), "engine " + P2);
    // P2 has no further link, so the next combination, (a,q), follows at once.
    f.engine->reply(result("http://s2.example/ffa.htm"));
    QCOMPARE(f.log.last(), "engine " + query("a", "q"));
    QTRY_COMPARE(f.log.last(), QString("page http://s2.example/ffa.htm"));
    // Each empty answer moves on to the next combination. After (b,q) none is left.
    f.engine->reply("<html>nothing found</html>");
    QCOMPARE(f.log.last(), "engine " + query("b", "p"));
    f.engine->reply("<html>nothing found</html>");
    QCOMPARE(f.log.last(), "engine " + query("b", "q"));
    f.engine->reply("<html>nothing found</html>");
    QVERIFY(f.run->running());  // the last page is still in flight
    QCOMPARE(f.shown.last(), QString("http://s2.example/ffa.htm"));

    f.page->reply("<html></html>");
    // The last page ends with no query left and nothing queued, which finishes the run.
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
    QCOMPARE(f.looks, (QList<bool>{true, false}));
    QVERIFY(!f.run->pollOn());
    QVERIFY(f.quietFor(2 * Poll + 20));
    QCOMPARE(f.log, (QStringList{"engine " + query("a", "p"), "page http://s1.example/links.htm", "engine " + P2,
                                 "engine " + query("a", "q"), "page http://s2.example/ffa.htm",
                                 "engine " + query("b", "p"), "engine " + query("b", "q")}));
    // String numbers: 1 for (a,p), 2 for (a,q), 3 for (b,p), 4 for (b,q). P2 takes no number of
    // its own.
    QCOMPARE(f.currentString, (QList<qint64>{1, 2, 2, 3, 4}));
    // stringNumber ends one past the last queried combination: 4 + 1 = 5.
    QCOMPARE(f.run->stringNumber(), qint64(5));
    QCOMPARE(f.run->queryText(), QString("(b)+and+(x)+and+(y)+and+(q)"));
    // Five engine requests: the four combinations plus the result page P2.
    QCOMPARE(f.engineQueries, 5);
    QCOMPARE(f.crawled, 2);
    QCOMPARE(f.rejected, 2);  // no form recognition: no page adds a site
  }

  // A page that ends while a query is in flight must neither start another query nor skip a
  // combination, so the log stays at 3 and the later combinations follow in order.
  void pageDoneDuringAQuerySkipsNoNumber() {
    Fixture f;
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QCOMPARE(f.log.last(), "engine " + query("a", "q"));  // no result page: the next query at once
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
    f.page->reply("");  // the queue is empty, but the engine is busy
    QCOMPARE(f.log.size(), 3);
    // These three empty answers close (a,q), (b,p) and (b,q) in turn.
    f.engine->reply("");
    f.engine->reply("");
    f.engine->reply("");
    QCOMPARE(f.log,
             (QStringList{"engine " + query("a", "p"), "engine " + query("a", "q"), "page http://s1.example/links.htm",
                          "engine " + query("b", "p"), "engine " + query("b", "q")}));
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
    QVERIFY(f.quietFor(2 * Poll + 20));
  }

  // Stop cuts the engine request and the page in flight at once: the page
  // delivers nothing and stands first in the queue again, and the cut query
  // goes out again at the next Start under its own number, also when that
  // Start comes before the cut request has ended. The result pages its cut
  // answer listed go with it.
  void stopCutsTheRequestsInFlight_data() {
    // The row decides whether the second Start waits for the cut requests to end or comes before
    // they have ended.
    QTest::addColumn<bool>("startAtOnce");
    QTest::newRow("start after the cut ended") << false;
    QTest::newRow("start before the cut ended") << true;
  }
  void stopCutsTheRequestsInFlight() {
    QFETCH(bool, startAtOnce);
    Fixture f;
    int recognised = 0;
    // The recognition counts its calls. It must stay at 0, because the cut page delivers nothing
    // to recognise.
    f.recogniseAtOnce([&](CrawlPage &) { return ++recognised > 0; });
    f.run->Start();
    // Two results queue two pages. The poll starts s1 while (a,q) is in flight.
    f.engine->reply(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
    QCOMPARE(f.log.size(), 3);  // query 2 and a page in flight
    // Both responses begin and deliver a part, so Stop cuts each of them in the middle of its
    // body.
    f.engine->begin();
    f.engine->data(pageLink(P2));
    f.page->begin();
    f.page->data("<form action=add.cgi><input name=url></form>");
    f.run->Stop();
    QCOMPARE(f.looks, (QList<bool>{true, false}));
    QVERIFY(f.engine->cancelled);
    QVERIFY(f.page->cancelled);
    QVERIFY(!f.run->pollOn());
    if (!startAtOnce) {
      // Lets the cut requests end. Their end writes the "Stopped:" statuses and puts the state
      // back as checked below.
      QVERIFY(f.quietFor(3 * Poll + 20));
      QCOMPARE(f.engineStatus.last(), "Stopped: " + query("a", "q"));
      QCOMPARE(f.crawlerStatus.last(), QString("Stopped: http://s1.example/links.htm"));
      // The P2 link that arrived in the cut answer is dropped along with it.
      QCOMPARE(f.run->resultPages().AltaUrls, QStringList());
      // stringNumber stays at 2, so the cut (a,q) is sent again under its own number.
      QCOMPARE(f.run->stringNumber(), qint64(2));
      // s1 stands first again, ahead of s2, and nothing counts as crawled.
      QCOMPARE(f.run->queue().FoundUrls(), (QStringList{"http://s1.example/links.htm", "http://s2.example/links.htm"}));
      QVERIFY(f.run->queue().crawled().isEmpty());
      QCOMPARE(f.crawled, 0);
    }
    QCOMPARE(f.run->Start(), CrawlerRun::StartResult::Started);
    QTRY_COMPARE(f.log.size(), 5);
    QCOMPARE(f.log,
             (QStringList{"engine " + query("a", "p"), "engine " + query("a", "q"), "page http://s1.example/links.htm",
                          "engine " + query("a", "q"), "page http://s1.example/links.htm"}));
    // The resent (a,q) emits 2 again, giving 1, 2, 2.
    QCOMPARE(f.currentString, (QList<qint64>{1, 2, 2}));
    QCOMPARE(recognised, 0);
    QCOMPARE(f.rejected, 0);
    QVERIFY(f.run->running());
  }

  // A further result page that Stop cut goes out again first.
  void aCutResultPageGoesOutAgain() {
    Fixture f;
    // Without engine contact, P2 goes out as soon as the answer that lists it arrives.
    f.run->setEngContact(false);
    f.run->Start();
    f.engine->reply(pageLink(P2));
    QCOMPARE(f.log.last(), "engine " + P2);
    f.run->Stop();
    QVERIFY(f.quietFor(Poll));
    // The cut P2 is back in AltaUrls, so the next Start sends it first.
    QCOMPARE(f.run->resultPages().AltaUrls, QStringList{P2});
    f.run->Start();
    QCOMPARE(f.log, (QStringList{"engine " + query("a", "p"), "engine " + P2, "engine " + P2}));
    // P2 appears once in AltaDups although it was sent twice.
    QCOMPARE(f.run->resultPages().AltaDups, QStringList{P2});
  }

  // What a failed request leaves in the status bars: its reason and URL.
  void failuresSayWhatHappened() {
    Fixture f;
    // A single word in the first group leaves two combinations, (a,p) and (a,q).
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p", "q"}};
    f.settings.Csec = "1";
    // The page time-out is Csec times the second length: 1 × 40 = 40 ms.
    f.run->setSecondLength(40);
    f.run->Start();
    f.engine->begin();
    // These results arrive before the failure and still queue s1 and s2, which are crawled below.
    f.engine->data(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    f.engine->fail("Connection timed out");
    QCOMPARE(f.engineStatus.last(), "Failed (Connection timed out): " + query("a", "p"));
    QCOMPARE(f.log.last(), "engine " + query("a", "q"));  // the run goes on
    f.engine->begin();
    f.engine->fail("404 Not Found");
    QCOMPARE(f.engineStatus.last(), "Failed (404 Not Found): " + query("a", "q"));

    // The poll starts s1. Its failure then counts it as rejected, and s2 follows.
    QTRY_COMPARE(f.crawled, 1);
    f.page->begin();
    f.page->fail("Host not found");
    QCOMPARE(f.crawlerStatus.last(), QString("Failed (Host not found): http://s1.example/links.htm"));
    QCOMPARE(f.rejected, 1);
    QTRY_COMPARE(f.crawled, 2);
    // s2 begins but never ends. After the 40 ms time-out it is cut, reported as "Timed out", and
    // rejected.
    f.page->begin();
    QTRY_COMPARE(f.shown.last(), CrawlerRun::DoneText);
    QCOMPARE(f.crawlerStatus.last(), QString("Timed out: http://s2.example/links.htm"));
    QCOMPARE(f.rejected, 2);
  }

  // Once a crawl is done, Start queries again from "String #:", while the
  // crawled list and the counters stay: no page is fetched twice.
  void aFinishedCrawlQueriesAgainButCrawlsNoPageTwice() {
    Fixture f;
    // One combination only, so a single engine answer and a single page finish the run.
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    f.page->reply("");
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
    QVERIFY(f.run->finished());

    f.run->setStringNumber(1);  // a list opened or created: nothing is emptied
    QCOMPARE(f.run->queue().crawled(), QStringList{"http://s1.example/links.htm"});
    f.shown.clear();
    QCOMPARE(f.run->Start(), CrawlerRun::StartResult::Started);
    QCOMPARE(f.log.last(), "engine " + query("a", "p"));
    // s1 is already on the crawled list and is skipped, so only s2 is fetched.
    f.engine->reply(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    QTRY_COMPARE(f.log.last(), QString("page http://s2.example/links.htm"));
    f.page->reply("");
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
    QCOMPARE(f.log, (QStringList{"engine " + query("a", "p"), "page http://s1.example/links.htm",
                                 "engine " + query("a", "p"), "page http://s2.example/links.htm"}));
    QCOMPARE(f.engineQueries, 2);
    QCOMPARE(f.crawled, 2);
    // Both crawled pages count as rejected, since no recognition is set.
    QCOMPARE(f.rejected, 2);
  }

  // Where the next Start goes on after a Stop: from the combination after
  // the last one queried, or from "String #:" once the crawl was finished
  // or the keywords were changed meanwhile. The queues stay as they are:
  // the result page still queued goes out first, with new keywords too, and
  // the page Stop cut is fetched first again.
  void whereTheNextStartBegins_data() {
    QTest::addColumn<bool>("finish");
    QTest::addColumn<bool>("newKeywords");
    QTest::addColumn<QStringList>("next");  // the next engine requests
    // Stopped with P2 queued: P2 goes out first, then the combination after (a,p). With new
    // keywords the combination is (c,p), taken again from "String #:" 1.
    QTest::newRow("stopped, same keywords") << false << false << QStringList{P2, query("a", "q")};
    QTest::newRow("stopped, new keywords") << false << true << QStringList{P2, query("c", "p")};
    // A finished run restarts from "String #:" 1. With new keywords, the four (c|d) × (p|q)
    // combinations begin with (c,p) and (c,q).
    QTest::newRow("finished, same keywords") << true << false << QStringList{query("a", "p")};
    QTest::newRow("finished, new keywords") << true << true << QStringList{query("c", "p"), query("c", "q")};
  }
  void whereTheNextStartBegins() {
    QFETCH(bool, finish);
    QFETCH(bool, newKeywords);
    QFETCH(QStringList, next);
    Fixture f;
    // One combination lets the run finish after one page and one further result page.
    if (finish) f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm") + pageLink(P2));
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
    if (finish) {
      f.page->reply("");
      f.engine->reply("");  // the further result page
      QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
    } else {
      f.run->Stop();
      QVERIFY(f.quietFor(Poll));
      QCOMPARE(f.run->resultPages().AltaUrls, QStringList{P2});
    }
    if (newKeywords) f.settings.keywords = {{"c", "d"}, {"x"}, {"y"}, {"p", "q"}};
    const qsizetype before = f.log.size();
    // The spy shows whether Start emitted queriesLeftChanged.
    QSignalSpy queriesLeft(f.run.get(), &CrawlerRun::queriesLeftChanged);
    QCOMPARE(f.run->Start(), CrawlerRun::StartResult::Started);
    if (!finish) {
      QCOMPARE(f.run->resultPages().AltaUrls, QStringList{P2});
      // A Start that resumes after a Stop emits no queriesLeftChanged at once, whether or not the
      // keywords changed.
      QVERIFY(queriesLeft.isEmpty());
      // The cut page s1 is fetched again before the crawl goes on, so it appears twice in the log.
      QTRY_COMPARE(f.log.count("page http://s1.example/links.htm"), 2);
      f.page->reply("");
    }
    // Collects the engine URLs logged since this Start, cutting off the 7-character "engine "
    // prefix.
    auto engineRequests = [&] {
      QStringList out;
      for (const QString &line : f.log.mid(before))
        if (line.startsWith("engine ")) out << line.mid(7);
      return out;
    };
    // Each engine request gets an empty answer, so the next one follows. The expected requests are
    // counted off one at a time.
    for (qsizetype i = 0; i < next.size(); ++i) {
      QTRY_COMPARE(engineRequests().size(), i + 1);
      f.engine->reply("");
    }
    QCOMPARE(engineRequests().mid(0, next.size()), next);
  }

  // A query that Stop cut is not sent again when the keywords changed
  // before it ended.
  void newKeywordsDropTheCutQuery() {
    Fixture f;
    f.run->Start();
    // Stop right after Start cuts the (a,p) request before it has any answer.
    f.run->Stop();
    f.settings.keywords = {{"c"}, {"x"}, {"y"}, {"p"}};
    f.run->Start();  // before the cut query has ended
    // After the keyword change the run sends (c,p) and does not resend the cut (a,p).
    QTRY_COMPARE(f.log, (QStringList{"engine " + query("a", "p"), "engine " + query("c", "p")}));
    QVERIFY(f.engineStatus.contains("Stopped: " + query("a", "p")));
    // stringNumber is one past (c,p), the combination just queried.
    QCOMPARE(f.run->stringNumber(), qint64(2));
  }

  // A page cut by Stop stands first in the queue again, also when a list is
  // opened before it ended.
  void aCutPageStaysQueuedWhenAListIsOpened() {
    Fixture f;
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
    f.run->Stop();
    // setStringNumber stands for opening a list. It comes before the cut page's request has ended.
    f.run->setStringNumber(1);
    QVERIFY(f.quietFor(2 * Poll + 20));
    QCOMPARE(f.crawlerStatus.last(), QString("Stopped: http://s1.example/links.htm"));
    // s1 stays queued and uncrawled, although the list was opened while the cut was still pending.
    QCOMPARE(f.run->queue().FoundUrls(), QStringList{"http://s1.example/links.htm"});
    QVERIFY(f.run->queue().crawled().isEmpty());
    QCOMPARE(f.crawled, 0);
  }

  void startWhileAPageIsInFlightLeavesThePollOff() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
    f.run->Stop();
    f.run->Start();
    // The poll stays off after this Start while the cut s1 request has not ended.
    QVERIFY(!f.run->pollOn());
    // The cut page, once ended, is fetched again and carries the crawl on.
    QTRY_COMPARE(f.log.count("page http://s1.example/links.htm"), 2);
    f.page->reply("");
    QTRY_COMPARE(f.log.last(), QString("page http://s2.example/links.htm"));
    f.page->reply("");
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
  }

  void withoutEngineContactResultPagesGoOutAtOnce() {
    Fixture f;
    f.run->setEngContact(false);
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm") + pageLink(P2));
    // Without engine contact, P2 follows the first answer at once, before any page is fetched.
    QCOMPARE(f.log, (QStringList{"engine " + query("a", "p"), "engine " + P2}));
    QCOMPARE(f.run->resultPages().AltaDups, QStringList{P2});
    // Nothing was deferred, so the pause status never appears.
    QVERIFY(!f.engineStatus.contains("Engine paused.. Waiting to restart when needed."));
  }

  void startChecksTheNumbers_data() {
    QTest::addColumn<QString>("Csec");
    QTest::addColumn<QString>("Ckb");
    QTest::addColumn<CrawlerRun::StartResult>("result");
    QTest::newRow("good") << "2"
                          << "200" << CrawlerRun::StartResult::Started;
    QTest::newRow("time-out not a number") << "2s"
                                           << "200" << CrawlerRun::StartResult::BadTimeOut;
    // A time-out this large is refused as too long.
    QTest::newRow("time-out too long") << "9999999"
                                       << "200" << CrawlerRun::StartResult::BadTimeOut;
    QTest::newRow("time-out 0") << "0"
                                << "200" << CrawlerRun::StartResult::BadTimeOut;
    QTest::newRow("size not a number") << "2"
                                       << "1.5" << CrawlerRun::StartResult::BadSizeLimit;
    // Both values are invalid, and the size-limit error is the one returned, so the size limit is
    // checked first.
    QTest::newRow("size before time-out") << "x"
                                          << "x" << CrawlerRun::StartResult::BadSizeLimit;
  }
  void startChecksTheNumbers() {
    QFETCH(QString, Csec);
    QFETCH(QString, Ckb);
    QFETCH(CrawlerRun::StartResult, result);
    Fixture f;
    // With a second length of 7, the good row's Csec of "2" gives a time-out of 2 × 7 = 14.
    f.run->setSecondLength(7);
    f.run->setStringNumber(0);  // no list opened: Start takes "String #:"
    f.settings.Csec = Csec;
    f.settings.Ckb = Ckb;
    QCOMPARE(f.run->Start(), result);
    const bool started = result == CrawlerRun::StartResult::Started;
    QCOMPARE(f.run->running(), started);
    QCOMPARE(f.run->pollOn(), started);
    QCOMPARE(f.log, started ? QStringList{"engine " + query("a", "p")} : QStringList{});
    // A refused Start leaves the time-out interval at 30000 rather than taking Csec.
    QCOMPARE(f.run->timeOutInterval(), started ? 14 : 30000);
    // A second Start while running is refused and changes nothing.
    if (started) QCOMPARE(f.run->Start(), CrawlerRun::StartResult::AlreadyRunning);
  }

  void startChecksTheStringNumber() {
    Fixture f;
    f.settings.Cstring = "0";
    QCOMPARE(f.run->Start(), CrawlerRun::StartResult::BadStringNumber);
    QVERIFY(!f.run->running());
    QVERIFY(f.log.isEmpty());
  }

  void noCombinationEndsAtOnce() {
    Fixture f;
    // With the keyword group Bonus2 empty there is no combination, so the run starts and ends
    // without any request.
    f.settings.keywords.Bonus2.clear();
    f.run->Start();
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.shown, QStringList{CrawlerRun::DoneText});
    QCOMPARE(f.looks, (QList<bool>{true, false}));
  }

  void aFailedQueryStartTakesNoNumber_data() {
    QTest::addColumn<ScriptedClient::Failure>("failure");
    QTest::addColumn<QString>("status");
    QTest::newRow("http") << ScriptedClient::Failure::Http << "Http Error!!";
    QTest::newRow("socket") << ScriptedClient::Failure::Socket << "No Dns Aborting!!";
  }
  void aFailedQueryStartTakesNoNumber() {
    QFETCH(ScriptedClient::Failure, failure);
    QFETCH(QString, status);
    Fixture f;
    // The engine client's next request fails to start, with the failure kind from the row.
    f.engine->failNextStart = failure;
    f.run->Start();
    QCOMPARE(f.engineStatus, QStringList{status});
    // A start that failed logs no request, and the string number stays at 1.
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.run->stringNumber(), qint64(1));
    QCOMPARE(f.engineQueries, 0);
    f.run->Stop();
    // After Stop and Start, the same (a,p) is sent under number 1.
    f.run->Start();
    QCOMPARE(f.log, QStringList{"engine " + query("a", "p")});
  }

  void statusTexts() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.run->Start();
    // The result link lies under Root, and the single combination leaves one page to crawl.
    const QByteArray answer = result("http://127.0.0.1:8741/altavista/links.htm");
    f.engine->begin();
    f.engine->data(answer);
    f.engine->finish();
    QCOMPARE(f.engineStatus,
             (QStringList{"Contacting: " + query("a", "p"), "Loading", "Loading: " + QString::number(answer.size())}));
    QTRY_COMPARE(f.crawled, 1);
    QCOMPARE(f.shown.last(), QString("http://127.0.0.1:8741/altavista/links.htm"));
    f.page->begin();
    f.page->data("12345");
    f.page->data("678");
    f.page->finish();
    // The loading counts add up across chunks: 5, then 5 + 3 = 8.
    QCOMPARE(f.crawlerStatus,
             (QStringList{"Connecting: http://127.0.0.1:8741/altavista/links.htm",
                          "Hmmm... Have to do some more searching!!", "Loading", "Loading: 5", "Loading: 8"}));
    QCOMPARE(f.engineStatus.last(), QString("Engine paused.. Waiting to restart when needed."));
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
  }

  void tooLongAnEngineAnswerIsCutOff() {
    Fixture f;
    f.run->Start();
    f.engine->begin();
    // Exactly AnswerLimit bytes is still within the limit, so the answer is not cut.
    f.engine->data(QByteArray(EngineAnswerParser::AnswerLimit, ' '));
    QVERIFY(!f.engine->cancelled);
    const QByteArray last = result("http://s1.example/links.htm");
    // The next chunk pushes the total past the limit, and the answer is cancelled.
    f.engine->data(last);
    QVERIFY(f.engine->cancelled);
    // The reported count includes the chunk that crossed the limit.
    const QString count = QString::number(EngineAnswerParser::AnswerLimit + last.size());
    QCOMPARE(f.engineStatus.mid(f.engineStatus.size() - 2),
             (QStringList{"Loading: " + count, "To long have to move on: " + count}));
    // The link in the chunk that crossed the limit is still added.
    QCOMPARE(f.added, QStringList{"http://s1.example/links.htm"});
    // The cancelled query ends and the next one follows; the poll may start
    // the queued page first on a slow machine.
    QTRY_VERIFY(f.log.contains("engine " + query("a", "q")));
    // The cut (a,p) answer is not resent; the run moves on to (a,q).
    QCOMPARE(f.log.count("engine " + query("a", "p")), 1);
  }

  // A page that stalls is cancelled after Csec; what arrived goes to the
  // form recognition with the URL the request was started for.
  void pageTimeOut() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.settings.Csec = "1";
    // A 1 × 40 = 40 ms page time-out.
    f.run->setSecondLength(40);
    QStringList seen;
    f.recogniseAtOnce([&](CrawlPage &page) {
      // Records each page's URL and body as the recognition sees them.
      seen << page.url + " " + QString::fromLatin1(page.body);
      page.formBuffer.optionTexts << "used";
      return page.url.contains("s2");
    });
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
    // The second page answers at once, before its own time-out.
    QObject::connect(f.run.get(), &CrawlerRun::crawledChanged, [&](int n) {
      if (n == 2) QTimer::singleShot(0, [&] { f.page->reply("<form></form>"); });
    });
    // s1 sends part of a form and then stalls, so its time-out cancels it once.
    f.page->begin();
    f.page->data("<form action=\"/add.cgi\"><input name=url>");
    QTRY_COMPARE(f.shown.last(), CrawlerRun::DoneText);
    QCOMPARE(f.page->cancels, 1);
    QCOMPARE(f.log.last(), QString("page http://s2.example/links.htm"));
    // s1's partial body reached recognition under s1's own URL.
    QCOMPARE(seen, (QStringList{"http://s1.example/links.htm <form action=\"/add.cgi\"><input name=url>",
                                "http://s2.example/links.htm <form></form>"}));
    QCOMPARE(f.rejected, 1);  // the second page saved a site
    QCOMPARE(f.crawled, 2);
  }

  void aTimeOutThatCannotAbortSaysSo() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.settings.Csec = "1";
    // A 1 × 20 = 20 ms page time-out.
    f.run->setSecondLength(20);
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    // The page client refuses cancels, so the time-out cannot end the request.
    f.page->cancelFails = true;
    const QString hung =
        "Robot hung on URL.... Can Not abort automaticaly please manualy abort or wait 30 seconds for retry!!";
    QTRY_VERIFY(f.crawlerStatus.contains(hung));
    // The hung page still counts as in flight after the status is shown.
    QVERIFY(f.run->pageInFlight());
    f.page->finish();  // the client ends it after all
    QCOMPARE(f.shown.last(), CrawlerRun::DoneText);
  }

  void aPageThatCannotStartStaysQueued() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    // The page client's next request fails to start with a socket error.
    f.page->failNextStart = ScriptedClient::Failure::Socket;
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.crawlerStatus, QStringList{"No Dns Aborting!!"});
    QCOMPARE(f.crawled, 0);
    QCOMPARE(f.run->queue().FoundUrls(), QStringList{"http://s1.example/links.htm"});
    // After the failed page start the poll is off, and s1 stays queued uncrawled.
    QVERIFY(!f.run->pollOn());
    f.run->Stop();
    // Stop and Start retry the same queued page.
    f.run->Start();
    QTRY_COMPARE(f.log.last(), QString("page http://s1.example/links.htm"));
  }

  void pageSizeLimit_data() {
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("cancelled");
    // The page arrives as 150000 + 50000 + extra bytes. At 200000 it is read whole, at 200001 it
    // is cut.
    QTest::newRow("200000 bytes read whole") << 0 << false;
    QTest::newRow("200001 bytes cut off") << 1 << true;
  }
  void pageSizeLimit() {
    QFETCH(int, extra);
    QFETCH(bool, cancelled);
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    qsizetype parsed = -1;
    f.recogniseAtOnce([&](CrawlPage &page) {
      parsed = page.body.size();
      return false;
    });
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    const QByteArray link = "<a href=\"http://s9.example/ffa.htm\">more</a>";
    f.page->begin();
    f.page->data(QByteArray(150000, ' '));
    // The link sits at the end of the chunk that crosses the limit. It is still added, and
    // recognition gets the body with the extra byte.
    f.page->data(QByteArray(50000 + extra - link.size(), ' ') + link);
    QCOMPARE(f.page->cancelled, cancelled);
    QCOMPARE(f.crawlerStatus.last(),
             cancelled ? QString("To long have to move on: 200001") : QString("Loading: 200000"));
    if (!cancelled) f.page->finish();  // a cut page ends by itself
    QTRY_COMPARE(f.added.last(), QString("http://s9.example/ffa.htm"));
    QTRY_COMPARE(parsed, qsizetype(200000 + extra));
  }

  void invalidSizeLimitDuringARunKeepsTheLastOne() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    // A limit of 1 Kb: 600 + 400 = 1000 bytes pass, and the 1001st byte cuts the page.
    f.settings.Ckb = "1";
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    // "1,5" is not a whole number, so the run keeps the previous 1 Kb limit.
    f.settings.Ckb = "1,5";
    f.page->begin();
    f.page->data(QByteArray(600, ' '));
    f.page->data(QByteArray(400, ' '));
    QVERIFY(!f.page->cancelled);
    f.page->data(" ");
    QVERIFY(f.page->cancelled);
    const QString note = "Load Max Size: Kb is not a whole number; the limit stays at 1 Kb";
    // The note appears once, although the limit is read on more than one chunk.
    QCOMPARE(f.crawlerStatus.count(note), 1);
  }

  void extractorOffCutsAtTheFirstFormEnd() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    // With the extractor off, reading stops at the first closing form tag, whatever its letter
    // case.
    f.run->setExOn_Off(false);
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    f.page->begin();
    f.page->data("<a href=\"http://s9.example/links.htm\">x</a><form>");
    QVERIFY(!f.page->cancelled);
    f.page->data("<input name=url></FoRm>");
    QVERIFY(f.page->cancelled);
    f.page->data("<a href=\"http://s8.example/links.htm\">x</a>");  // not delivered after the cancel
    // With the extractor off, the s9 link ahead of the form is not queued; only s1 from the engine
    // answer is.
    QCOMPARE(f.added, QStringList{"http://s1.example/links.htm"});
    QTRY_COMPARE(f.shown.last(), CrawlerRun::DoneText);
  }

  void aFormRecognitionErrorRejectsThePageAndGoesOn() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.recogniseAtOnce([](CrawlPage &page) -> bool {
      // Recognition throws for s1 only. The run reports the message, rejects s1 and goes on.
      if (page.url.contains("s1")) throw AppError("The form went wrong");
      return true;
    });
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    f.page->reply("<form>");
    QTRY_COMPARE(f.log.last(), QString("page http://s2.example/links.htm"));
    QVERIFY(f.crawlerStatus.contains("The form went wrong"));
    QCOMPARE(f.rejected, 1);
    f.page->reply("<form>");
    QTRY_COMPARE(f.shown.last(), CrawlerRun::DoneText);
    // s2's recognition returns true and saves, so the rejected count stays at 1.
    QCOMPARE(f.rejected, 1);
  }

  // A page's form recognition takes turns of its own, the event loop
  // running between them, and the next page starts only after its last
  // step. Stop does not cut it, as the page has arrived whole, but nothing
  // of the crawl follows it then.
  void theFormRecognitionTakesTurns_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("running") << false;
    QTest::newRow("stopped during it") << true;
  }
  void theFormRecognitionTakesTurns() {
    QFETCH(bool, stop);
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    // A recognition that finishes on its third step and always saves.
    struct Steps : PageRecognition {
      explicit Steps(std::function<void()> taken) : taken(std::move(taken)) {}
      bool step() override {
        taken();
        return ++steps == 3;
      }
      bool saved() const override { return true; }
      std::function<void()> taken;
      int steps = 0;
    };
    int turns = 0;
    QList<int> stepTurns;
    QList<qsizetype> requestsAtSteps;
    f.run->setFormRecognition([&](CrawlPage &) -> std::unique_ptr<PageRecognition> {
      return std::make_unique<Steps>([&] {
        stepTurns << turns;
        requestsAtSteps << f.log.size();
        // In the stopped row, Stop comes during the first step. The steps still go on to the
        // third.
        if (stop && stepTurns.size() == 1) f.run->Stop();
      });
    });
    // A 0 ms timer counts event-loop turns, so each step can be checked to run on a later turn.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    f.run->Start();
    f.engine->reply(result("http://s1.example/links.htm") + result("http://s2.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    const qsizetype requests = f.log.size();
    f.page->reply("<form>");
    QTRY_COMPARE(stepTurns.size(), 3);
    QVERIFY2(stepTurns[0] < stepTurns[1] && stepTurns[1] < stepTurns[2], qPrintable(QString::number(turns)));
    // No request starts between the steps.
    QCOMPARE(requestsAtSteps, QList<qsizetype>(3, requests));
    if (stop) {
      QVERIFY(f.quietFor(3 * Poll + 20));
      // After the stop, s2 stays queued and no page is in flight.
      QCOMPARE(f.run->queue().FoundUrls(), QStringList{"http://s2.example/links.htm"});
      QVERIFY(!f.run->pageInFlight());
      QCOMPARE(f.crawled, 1);
    } else {
      QTRY_COMPARE(f.log.last(), QString("page http://s2.example/links.htm"));
    }
    // Every recognition saves, so nothing is rejected, stopped or not.
    QCOMPARE(f.rejected, 0);
  }

  // A page whose links all arrive in one chunk is read a slice at a time,
  // the event loop running between the slices, and its links, which wait
  // for the page's end as it has no base, are queued a few batches a turn;
  // its end waits for the last of them, so every link is queued before the
  // page is recognised.
  void aBigChunkIsReadInSlices() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    QStringList atRecognition;
    // Records the queue at recognition time, to show every link was queued before it.
    f.recogniseAtOnce([&](CrawlPage &) {
      atRecognition = f.run->queue().FoundUrls();
      return false;
    });
    QList<qsizetype> batches;
    int turns = 0;
    QList<int> turnsAtBatch;
    // Records each batch's size and the turn it came in.
    QObject::connect(f.run.get(), &CrawlerRun::foundUrlsAdded, [&](const QStringList &links) {
      batches << links.size();
      turnsAtBatch << turns;
    });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    f.run->Start();
    f.engine->reply(result("http://s0.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    QByteArray page;
    QStringList links;
    // 2000 links delivered in one chunk.
    for (int i = 1; i <= 2000; ++i) {
      links << "http://s" + QString::number(i) + ".example/links.htm";
      page += "<a href=\"" + links.last().toLatin1() + "\">x</a>\n";
    }
    ticker.start(0);
    batches.clear();
    turns = 0;
    f.page->begin();
    f.page->data(page);
    f.page->finish();
    QTRY_COMPARE(f.rejected, 1);
    ticker.stop();
    // The most links one turn may queue: slices per turn times MostAtOnce links each.
    const qsizetype mostInATurn = TurnBudget::Slice / TurnBudget::Piece * LinkExtractor::MostAtOnce;
    QVERIFY2(batches.size() >= links.size() / mostInATurn, QByteArray::number(batches.size()));
    for (const qsizetype batch : batches) QVERIFY(batch <= mostInATurn);
    QVERIFY(turnsAtBatch.last() > turnsAtBatch.first());
    // The first added entry is s0 from the engine answer. The rest must be the 2000 links, in
    // order.
    QCOMPARE(f.added.mid(1), links);
    QCOMPARE(atRecognition, links);
  }

  // Stop while the slices are read: the rest of the page is not read.
  void stopEndsTheSlices() {
    Fixture f;
    f.settings.keywords = {{"a"}, {"x"}, {"y"}, {"p"}};
    f.run->Start();
    f.engine->reply(result("http://s0.example/links.htm"));
    QTRY_COMPARE(f.crawled, 1);
    QByteArray page;
    for (int i = 1; i <= 2000; ++i) page += "<a href=\"http://s" + QByteArray::number(i) + ".example/links.htm\">x</a>\n";
    f.page->begin();
    f.page->data(page);
    f.page->finish();
    // Right after the chunk ends the slices are still being read, so fewer than 2000 links are
    // queued.
    const qsizetype queued = f.run->queue().size();
    QVERIFY(queued < 2000);
    f.run->Stop();
    QVERIFY(f.quietFor(2 * Poll));
    QCOMPARE(f.crawlerStatus.last(), QString("Stopped: http://s0.example/links.htm"));
    QCOMPARE(f.run->queue().size(), queued + 1);  // the page itself, first again
    QCOMPARE(f.run->queue().FoundUrls().first(), QString("http://s0.example/links.htm"));
    QCOMPARE(f.rejected, 0);
  }

  // A client freed while its cancelled request waits to end ends nothing.
  void aFreedClientEndsNothing() {
    QStringList log;
    int ended = 0;
    {
      // The client lives only in this block, so it is destroyed after the cancel and before the
      // cancel's ending would run.
      ScriptedClient client("page", log);
      client.setEvents({.command = {}, .headerEnd = {}, .docBegin = {}, .docData = {},
                        .requestDone = [&](const CrawlClient::Ending &) { ++ended; }});
      client.startGet("http://s1.example/");
      client.cancelRequest();
    }
    // Gives a pending ending time to run. Nothing may call requestDone.
    QTest::qWait(20);
    QCOMPARE(ended, 0);
  }

  // An error raised inside an event of a client is told, never thrown
  // through the client into the event loop; the next event works again.
  void anErrorInAnEventIsTold() {
    Fixture f;
    f.run->Start();
    f.engine->begin();
    // The next settings read throws, which happens while the engine's data event is being handled.
    f.settingsError = "The settings went wrong";
    f.engine->data(result("http://s1.example/links.htm"));
    // The error is emitted through errorRaised, and the chunk's link is not added.
    QCOMPARE(f.errors, QStringList{"The settings went wrong"});
    QVERIFY(f.added.isEmpty());
    f.settingsError.clear();
    // With the error cleared, the next chunk's link is added and no further error is raised.
    f.engine->data(result("http://s2.example/links.htm"));
    QCOMPARE(f.added, QStringList{"http://s2.example/links.htm"});
    QCOMPARE(f.errors.size(), 1);
  }
};

// Runs the tests on a non-GUI application event loop. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCrawlerRun)
#include "test_crawlerrun.moc"
