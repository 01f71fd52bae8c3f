#include <QTest>

#include "crawlerrun.h"
#include "demosite.h"
#include "fakeserver.h"

namespace {

constexpr int Poll = 20;  // ms

QStringList targets(const fake::FakeServer &server, const QByteArray &prefix) {
  QStringList out;
  for (const fake::Request &r : server.requests())
    if (r.target.startsWith(prefix)) out << QString::fromLatin1(r.target);
  return out;
}

// A run over the HTTP client with the engine under the server's
// "/altavista", recording what "Crawling Url:" shows.
struct HttpRun {
  CrawlerSettings settings;
  CrawlerRun run;
  QStringList shown;

  HttpRun(const fake::FakeServer &server, const KeywordLists &keywords, const QString &Ckb, const QString &Csec)
      : run([this] { return settings; }) {
    settings.keywords = keywords;
    settings.extract = {"links.htm", "ffa.htm"};
    settings.ignore = {"?", "="};
    settings.Ckb = Ckb;
    settings.Csec = Csec;
    run.setEngineRoot(server.url("/altavista"));
    run.setPollInterval(Poll);
    run.setStringNumber(1);
    QObject::connect(&run, &CrawlerRun::urlShown, [this](const QString &t) { shown << t; });
  }
  bool done() const { return shown.contains(CrawlerRun::DoneText); }
};

}  // namespace

// Whole runs over the HTTP client against a local server.
class TestCrawlerHttp : public QObject {
  Q_OBJECT

 private slots:
  void runAgainstAScriptedEngine() {
    fake::FakeServer server;
    QVERIFY(server.listen());
    const QByteArray site = server.url().toLatin1();
    auto q = [](const QByteArray &t1, const QByteArray &b2) {
      return "/altavista/cgi-bin/query?pg=aq&q=(" + t1 + ")+and+(links)+and+(ffa)+and+(" + b2 + ")";
    };
    const QByteArray first = q("free", "add+url");
    server.route("GET", "/altavista/cgi-bin/query", [&](const fake::Request &r) {
      QByteArray body = "<html><dl>\n";
      if (r.target == first + "&r=ffa&stq=0&c9k")
        body += "<dt><b>1.</b>\n<a href=\"" + site + "/site/1/links.htm\">One</a>\n"
                "<p><a href=\"" + first.mid(10) + "&r=ffa&stq=10\">[2]</a></p>\n";
      else if (r.target == first + "&r=ffa&stq=10")
        body += "<dt><b>11.</b><a href=\"" + site + "/site/3/ffa.htm\">Three</a>\n";
      else if (r.target == q("cheap", "add+url") + "&r=ffa&stq=0&c9k")
        body += "<dt><b>1.</b><a href=\"" + site + "/site/1/links.htm\">Crawled already</a>\n";
      return fake::Reply::text(200, "OK", body + "</dl></html>\n");
    });
    server.route("GET", "/site/1/links.htm",
                 fake::Reply::text(200, "OK",
                                   "<a href=\"" + site + "/site/2/links.htm\">Two</a> <a href=\"" + site +
                                       "/site/4/links.htm?x=1\">ignored</a> <a href=\"links.htm\">relative</a>"));
    server.route("GET", "/site/2/links.htm", fake::Reply::text(200, "OK", "<p>no links</p>"));
    server.route("GET", "/site/3/ffa.htm", fake::Reply::text(200, "OK", "<p>no links</p>"));

    HttpRun h(server, {{"free", "cheap"}, {"links"}, {"ffa"}, {"add url", "submit"}}, "50", "2");
    // A further result page is asked for only while the crawl queue is empty.
    QStringList queueAtResultPage;
    connect(&server, &fake::FakeServer::requestReceived, [&](const fake::Request &r) {
      if (r.target.contains("&stq=10")) queueAtResultPage << h.run.queue().FoundUrls();
    });

    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 10000);
    const qsizetype seen = server.requests().size();
    QTest::qWait(3 * Poll);
    QCOMPARE(server.requests().size(), seen);

    QCOMPARE(targets(server, "/altavista/"),
             (QStringList{first + "&r=ffa&stq=0&c9k", first + "&r=ffa&stq=10", q("free", "submit") + "&r=ffa&stq=0&c9k",
                          q("cheap", "add+url") + "&r=ffa&stq=0&c9k", q("cheap", "submit") + "&r=ffa&stq=0&c9k"}));
    QCOMPARE(targets(server, "/site/"), (QStringList{"/site/1/links.htm", "/site/2/links.htm", "/site/3/ffa.htm"}));
    QVERIFY(queueAtResultPage.isEmpty());
    for (const fake::Request &r : server.requests())
      QCOMPARE(r.header("Pragma"), r.target.startsWith("/site/") ? QByteArray("no-cache") : QByteArray());
    QCOMPARE(h.shown.last(), CrawlerRun::DoneText);
    QVERIFY(!h.run.running());
  }

  // The demo web's engine lists demo FFA pages over several result pages;
  // a run crawls every one of them once, in the order listed.
  void runAgainstTheDemoEngine() {
    fake::FakeServer server;
    DemoSite demo;
    server.setFallback([&](const fake::Request &r) { return demo.handle(r); });
    QVERIFY(server.listen());

    HttpRun h(server, {{"free"}, {"links"}, {"ffa"}, {"submit"}}, "200", "30");
    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 15000);

    const QList<int> hits = DemoSite::searchHits("(free)+and+(links)+and+(ffa)+and+(submit)");
    QVERIFY2(hits.size() > DemoSite::ResultsPerPage, "the query must find more than one result page");
    QStringList pages;
    for (int n : hits) pages << server.url("/ffa/" + QString::number(n) + "/");
    QCOMPARE(h.run.queue().crawled(), pages);
    const qsizetype resultPages = (hits.size() + DemoSite::ResultsPerPage - 1) / DemoSite::ResultsPerPage;
    QCOMPARE(targets(server, "/altavista/").size(), resultPages);
  }
};

QTEST_GUILESS_MAIN(TestCrawlerHttp)
#include "test_crawlerhttp.moc"
