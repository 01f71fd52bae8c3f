/*
 * Runs whole crawls over the HTTP client against a local fake server that plays both the search
 * engine and the sites it lists, then checks which requests went out and in what order, what the
 * status lines showed, and what the saved site list holds. Each test routes pages on a
 * fake::FakeServer, creates a list file in a TempAppDir, builds an HttpRun that collects
 * CrawlerRun's signals and feeds each page to form recognition, starts the run and waits for its
 * done text. The last test hands the saved list to ListSubmission, so the workbench submits a
 * session to every site the crawl found.
 */
#include <QTest>

#include "crawler/core/crawlerrun.h"
#include "crawler/core/crawlersitelist.h"
#include "crawler/core/ffaformrecognition.h"
#include "platform/httpcli.h"
#include "sites/categorysets.h"
#include "sites/customdatabase.h"
#include "tests/crawler/listsubmission.h"
#include "tests/support/fakeserver.h"
#include "tests/support/tempappdir.h"
#include "tools/demoweb/demosite.h"

namespace {

// The run's poll interval; the first test waits three of these after the end to show that no
// request follows it.
constexpr int Poll = 20;  // ms

// The targets of the logged requests that begin with prefix, in the order the server received
// them; this keeps engine queries and site pages apart.
QStringList targets(const fake::FakeServer &server, const QByteArray &prefix) {
  QStringList out;
  for (const fake::Request &r : server.requests())
    if (r.target.startsWith(prefix)) out << QString::fromLatin1(r.target);
  return out;
}

// A run over the HTTP client with the engine under the server's
// "/altavista" and the form recognition saving into a site list, recording
// what "Crawling Url:" and the two status bars show.
struct HttpRun {
  // The run reads its settings through the lambda given at construction, which returns this
  // member, so the demo test can still change extract and ignore after HttpRun is built.
  CrawlerSettings settings;
  CrawlerRun run;
  CrawlerSiteList list;
  // Declared after list, because members are built in declaration order and forms takes list at
  // construction.
  FfaFormRecognition forms{list};
  // shown collects every "Crawling Url:" text, which done() searches; status and engineStatus
  // collect the two status bars line by line.
  QStringList shown, status, engineStatus;
  // Only the latest value of each count signal is kept.
  int crawled = 0, rejected = 0;

  HttpRun(const fake::FakeServer &server, const KeywordLists &keywords, const QString &Ckb, const QString &Csec)
      : run([this] { return settings; }) {
    settings.keywords = keywords;
    settings.extract = {"links.htm", "ffa.htm"};
    // A link that contains any of these strings is skipped; in the first test this drops
    // /site/7/links.htm?x=1.
    settings.ignore = {"?", "="};
    settings.Ckb = Ckb;
    settings.Csec = Csec;
    settings.Cstring = "1";
    // Engine queries go below the server's /altavista path, which is why every test routes
    // "/altavista/cgi-bin/query".
    run.setEngineRoot(server.url("/altavista"));
    run.setPollInterval(Poll);
    QObject::connect(&run, &CrawlerRun::urlShown, [this](const QString &t) { shown << t; });
    QObject::connect(&run, &CrawlerRun::crawlerStatus, [this](const QString &t) { status << t; });
    QObject::connect(&run, &CrawlerRun::engineStatus, [this](const QString &t) { engineStatus << t; });
    QObject::connect(&run, &CrawlerRun::crawledChanged, [this](int n) { crawled = n; });
    QObject::connect(&run, &CrawlerRun::rejectedChanged, [this](int n) { rejected = n; });
    // Each fetched page goes to FindForms, which saves any form it recognises into list; its
    // result is returned to the run.
    run.setFormRecognition([this](CrawlPage &page) { return forms.FindForms(page); });
  }
  // The tests wait on this text rather than on running(); the first test checks running() only
  // afterwards.
  bool done() const { return shown.contains(CrawlerRun::DoneText); }
};

}  // namespace

// Whole runs over the HTTP client against a local server.
class TestCrawlerHttp : public QObject {
  Q_OBJECT

 private slots:
  // A whole crawl from the keyword lists to the saved list: each query once,
  // further result pages only while the crawl queue is empty, every page
  // once, nothing after the end; the sites are saved in the order found and
  // the file holds them sorted, each as the exact line of its form.
  void aWholeCrawlSavesTheSitesItFinds() {
    fake::FakeServer server;
    QVERIFY(server.listen());
    // The server's base URL, used to build absolute links in the pages.
    const QByteArray site = server.url().toLatin1();
    // The engine target for a first-list term and a fourth-list term. With the keyword lists at
    // 374 there are four queries: free or cheap, each with "add url" or "submit", with the space
    // sent as '+'.
    auto q = [](const QByteArray &t1, const QByteArray &b2) {
      return "/altavista/cgi-bin/query?pg=aq&q=(" + t1 + ")+and+(links)+and+(ffa)+and+(" + b2 + ")";
    };
    auto result = [&](const QByteArray &path) { return "<dt><b>1.</b><a href=\"" + site + path + "\">x</a>\n"; };
    const QByteArray first = q("free", "add+url");
    // The first query's first page lists site 1 plus a link to its second page; first.mid(10)
    // drops the ten characters of "/altavista", yet the expected requests at 387 show that page
    // still requested below /altavista. free+submit lists site 1 again, which must not be fetched
    // twice, and cheap+submit falls through to an empty list.
    server.route("GET", "/altavista/cgi-bin/query", [&](const fake::Request &r) {
      QByteArray body = "<html><dl>\n";
      if (r.target == first + "&r=ffa&stq=0&c9k")
        body += "<dt><b>1.</b>\n<a href=\"" + site +
                "/site/1/links.htm\">One</a>\n"
                "<p><a href=\"" +
                first.mid(10) + "&r=ffa&stq=10\">[2]</a></p>\n";
      else if (r.target == first + "&r=ffa&stq=10")
        body += result("/site/3/links.htm") + result("/site/6/ffa.htm");
      else if (r.target == q("free", "submit") + "&r=ffa&stq=0&c9k")
        body += result("/site/1/links.htm");  // crawled already
      else if (r.target == q("cheap", "add+url") + "&r=ffa&stq=0&c9k")
        body += result("/site/4/ffa.htm");
      // A query that matches no branch still gets a well-formed, empty result list.
      return fake::Reply::text(200, "OK", body + "</dl></html>\n");
    });
    // One <option> per name, each ending in CRLF, with no closing tag.
    auto options = [](const QStringList &names) {
      QByteArray out;
      for (const QString &n : names) out += "<option>" + n.toLatin1() + "\r\n";
      return out;
    };
    // The saved lines show Cat1, Cat2 and Cat3 for forms whose select lists sets 1, 2 and 3.
    const QStringList &set1 = categorysets::names(1), &set2 = categorysets::names(2), &set3 = categorysets::names(3);
    // A form with url, title and email inputs, optional extra markup, and a catagory select; the
    // caller supplies the opening tag.
    auto form = [&](const QByteArray &tag, const QStringList &categories, const QByteArray &extra = {}) {
      return tag + "\r\n<input name=\"url\"><input name=\"title\"><input name=\"email\">" + extra +
             "\r\n<select name=\"catagory\">\r\n" + options(categories) + "</select>\r\n</form>\r\n";
    };
    // A form in POST style, and links on: one queued, one ignored, one relative.
    server.route("GET", "/site/1/links.htm",
                 fake::Reply::text(200, "OK",
                                   "<html>" + form("<form method=\"post\" action=\"add.cgi\">", set1) + "<a href=\"" +
                                       site + "/site/2/links.htm\">Two</a> <a href=\"" + site +
                                       "/site/7/links.htm?x=1\">ignored</a> <a href=\"links.htm\">relative</a> "
                                       "<a href=\"" +
                                       site + "/site/5/links.htm\">Five</a></html>"));
    // Crawled, but it has no form, so nothing is saved for it.
    server.route("GET", "/site/2/links.htm", fake::Reply::text(200, "OK", "<p>no form</p>"));
    // Sends its form, then stalls until the time-out.
    fake::Reply stalling =
        fake::Reply::text(200, "OK", "<html>" + form("<form method=post action=/site/5/add.cgi>", set2));
    // Without a length and with the connection held open, the body never completes; its form is
    // still saved as 1271.
    stalling.sendLength = false;
    stalling.holdOpen = true;
    server.route("GET", "/site/5/links.htm", stalling);
    // This select lists only Business and Sports, matching no set, so the saved line carries the
    // hidden field and the category as a fixed "&list=3&catagory=Business" with empty category
    // fields.
    server.route("GET", "/site/3/links.htm",
                 fake::Reply::text(200, "OK",
                                   form("<form method=post action=\"/site/3/add.cgi\">", {"Business", "Sports"},
                                        "<input type=hidden name=list value=3>")));
    // Longer than the size limit; what arrived is parsed.
    server.route(
        "GET", "/site/6/ffa.htm",
        fake::Reply::text(200, "OK", form("<FORM METHOD=POST ACTION=/site/6/add.cgi>", set3) + QByteArray(60000, ' ')));
    // The first form is a GET search form and is not saved. The second form's "../4/add.cgi?"
    // resolves to /site/4/add.cgi?, NEWURL is taken as the url field, and it has no email field.
    // It is saved with GET.
    server.route("GET", "/site/4/ffa.htm",
                 fake::Reply::text(200, "OK",
                                   "<form action=\"/search\" method=get><input name=q></form>\r\n"
                                   "<form method=get action=\"../4/add.cgi?\">\r\n<input name=NEWURL>"
                                   "<input name=title><textarea name=description></textarea>\r\n"
                                   "<select name=section>" +
                                       options(set3) + "</select></form>"));

    TempAppDir app;
    HttpRun h(server, {{"free", "cheap"}, {"links"}, {"ffa"}, {"add url", "submit"}}, "50", "2");
    h.run.setSecondLength(500);
    QStringList queueAtResultPage;
    // Records the crawl queue at the moment the second result page is requested; 390 requires it
    // to be empty, so further result pages are fetched only when there is nothing left to crawl.
    connect(&server, &fake::FakeServer::requestReceived, [&](const fake::Request &r) {
      if (r.target.contains("&stq=10")) queueAtResultPage << h.run.queue().FoundUrls();
    });
    // Save later writes this list as found.mvd.
    QCOMPARE(h.list.Create(app.filePath("data/custom/found"), QString(), {}), CrawlerSiteList::Result::Done);
    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 10000);
    const qsizetype seen = server.requests().size();
    // Three poll intervals after the end, the request count must not have grown.
    QTest::qWait(3 * Poll);
    QCOMPARE(server.requests().size(), seen);

    // Each query is sent once, and the second result page comes right after the first. Only the
    // first page of each query carries "&c9k".
    QCOMPARE(targets(server, "/altavista/"),
             (QStringList{first + "&r=ffa&stq=0&c9k", first + "&r=ffa&stq=10", q("free", "submit") + "&r=ffa&stq=0&c9k",
                          q("cheap", "add+url") + "&r=ffa&stq=0&c9k", q("cheap", "submit") + "&r=ffa&stq=0&c9k"}));
    QVERIFY(queueAtResultPage.isEmpty());
    // Site 1 comes first, then its links 2 and 5: 7 is ignored, and the relative "links.htm" is
    // site 1 itself. Sites 3 and 6 follow from the second result page, and site 4 comes last; site
    // 1, listed again, is not fetched again.
    QCOMPARE(targets(server, "/site/"), (QStringList{"/site/1/links.htm", "/site/2/links.htm", "/site/5/links.htm",
                                                     "/site/3/links.htm", "/site/6/ffa.htm", "/site/4/ffa.htm"}));
    for (const fake::Request &r : server.requests())
      QCOMPARE(r.header("Pragma"), r.target.startsWith("/site/") ? QByteArray("no-cache") : QByteArray());
    QCOMPARE(h.shown.last(), CrawlerRun::DoneText);
    QVERIFY(!h.run.running());
    QCOMPARE(h.crawled, 6);
    QCOMPARE(h.rejected, 1);
    QCOMPARE(h.status.filter("To long have to move on: ").size(), 1);
    // Keys in the order the sites were found: site 1 gets 127, then sites 5, 3, 6 and 4 get 1271
    // to 1274.
    QCOMPARE(h.list.KeyList().toStringList(), (QStringList{"127", "1271", "1272", "1273", "1274"}));

    QVERIFY(h.list.Save());
    // Runs of empty fields that every saved line carries.
    const QByteArray bars9(9, '|'), bars17(17, '|');
    // The file is sorted by whole line, so "127=" comes after "1274=": its '=' (0x3D) sorts above
    // the digit '1' (0x31) of "1271=". Each line holds the page URL, the resolved action, the
    // field names, the category type and the method.
    QCOMPARE(app.readFile("data/custom/found.mvd"),
             "1271=" + site + "/site/5/links.htm|" + site + "/site/5/add.cgi|title|url|email||catagory|Cat2|||" +
                 bars9 + "POST|" + bars17 + "\r\n" + "1272=" + site + "/site/3/links.htm|" + site +
                 "/site/3/add.cgi|title|url|email|||||&list=3&catagory=Business|" + bars9 + "POST|" + bars17 + "\r\n" +
                 "1273=" + site + "/site/6/ffa.htm|" + site + "/site/6/add.cgi|title|url|email||catagory|Cat3|||" +
                 bars9 + "POST|" + bars17 + "\r\n" + "1274=" + site + "/site/4/ffa.htm|" + site +
                 "/site/4/add.cgi?|title|NEWURL||description|section|Cat3|||" + bars9 + "GET|" + bars17 + "\r\n" +
                 "127=" + site + "/site/1/links.htm|" + site + "/site/1/add.cgi|title|url|email||catagory|Cat1|||" +
                 bars9 + "POST|" + bars17 + "\r\n");
  }

  // A page that moved is read behind its redirects and saved under the URL
  // the crawl asked for; its form's action and its links are joined to the
  // address it came from. A page whose redirects loop ends with the reason.
  void pagesBehindRedirects() {
    fake::FakeServer server;
    QVERIFY(server.listen());
    const QByteArray site = server.url().toLatin1();
    auto result = [&](const QByteArray &path) { return "<dt><b>1.</b><a href=\"" + site + path + "\">x</a>\n"; };
    // One answer listing two results: a page that moved and a page whose redirects loop.
    server.route("GET", "/altavista/cgi-bin/query",
                 fake::Reply::text(200, "OK", result("/old/links.htm") + result("/loop/links.htm")));
    // Two hops: an absolute redirect to /new, then a relative one to /new/.
    server.route("GET", "/old/links.htm", fake::Reply::redirect(site + "/new", 301, "Moved Permanently"));
    server.route("GET", "/new", fake::Reply::redirect("/new/", 301, "Moved Permanently"));
    QByteArray options;
    for (const QString &name : categorysets::names(1)) options += "<option>" + name.toLatin1();
    // The action add.cgi and the link more/links.htm must be joined to /new/, the final address,
    // not to /old/.
    server.route("GET", "/new/",
                 fake::Reply::text(200, "OK",
                                   "<form method=post action=add.cgi><input name=url><input name=title>"
                                   "<input name=email><select name=catagory>" +
                                       options + "</select></form><a href=\"more/links.htm\">more</a>"));
    server.route("GET", "/new/more/links.htm", fake::Reply::text(200, "OK", "<p>no form</p>"));
    // These two pages redirect to each other without end.
    server.route("GET", "/loop/links.htm", fake::Reply::redirect("again.htm"));
    server.route("GET", "/loop/again.htm", fake::Reply::redirect("links.htm"));

    TempAppDir app;
    HttpRun h(server, {{"moved"}, {"links"}, {"ffa"}, {"pages"}}, "200", "30");
    QCOMPARE(h.list.Create(app.filePath("data/custom/moved"), QString(), {}), CrawlerSiteList::Result::Done);
    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 10000);

    // Redirect hops are requested at once, in order; each looping page is requested once before
    // the loop is reported, and the moved page's link comes last.
    QCOMPARE(
        targets(server, "/"),
        (QStringList{"/altavista/cgi-bin/query?pg=aq&q=(moved)+and+(links)+and+(ffa)+and+(pages)&r=ffa&stq=0&c9k",
                     "/old/links.htm", "/new", "/new/", "/loop/links.htm", "/loop/again.htm", "/new/more/links.htm"}));
    // The failure line names the URL the crawl asked for, not the last hop.
    QVERIFY2(h.status.contains("Failed (Redirect loop): " + site + "/loop/links.htm"), qPrintable(h.status.join('\n')));
    // Counts follow the three pages the crawl asked for, not the six site requests that went out.
    QCOMPARE(h.crawled, 3);
    QCOMPARE(h.rejected, 2);
    QVERIFY(h.list.Save());
    // Saved under /old/links.htm, with the action joined to /new/.
    QCOMPARE(app.readFile("data/custom/moved.mvd"), "127=" + site + "/old/links.htm|" + site +
                                                        "/new/add.cgi|title|url|email||catagory|Cat1|||" +
                                                        QByteArray(9, '|') + "POST|" + QByteArray(17, '|') + "\r\n");
  }

  // An engine answer cut off by a reset gets its failure line, as every
  // failed engine request does; the results that arrived are still crawled.
  void engineAnswerCutByAReset() {
    fake::FakeServer server;
    QVERIFY(server.listen());
    const QByteArray site = server.url().toLatin1();
    // One complete result entry followed by an unfinished "<dt>"; with no length and a reset, the
    // answer ends abruptly rather than cleanly.
    fake::Reply cut = fake::Reply::text(200, "OK", "<dt><b>1.</b><a href=\"" + site + "/r/links.htm\">R</a>\n<dt>");
    cut.sendLength = false;
    cut.reset = true;
    server.route("GET", "/altavista/cgi-bin/query", cut);
    server.route("GET", "/r/links.htm", fake::Reply::text(200, "OK", "<p>no form</p>"));

    TempAppDir app;
    HttpRun h(server, {{"cut"}, {"links"}, {"ffa"}, {"off"}}, "200", "30");
    QCOMPARE(h.list.Create(app.filePath("data/custom/cut"), QString(), {}), CrawlerSiteList::Result::Done);
    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 10000);
    const QString query =
        server.url("/altavista/cgi-bin/query?pg=aq&q=(cut)+and+(links)+and+(ffa)+and+(off)&r=ffa&stq=0&c9k");
    // The failure line carries the full query URL.
    QVERIFY2(h.engineStatus.contains("Failed (Connection reset by server): " + query),
             qPrintable(h.engineStatus.join('\n')));
    // The result that arrived before the reset is crawled.
    QCOMPARE(h.run.queue().crawled(), QStringList{site + "/r/links.htm"});
  }

  // Against servers that stall, trickle or repeat themselves a crawl ends
  // on its own: a silent engine and a trickling page end at the client's
  // time-outs and say so, and a link that an answer repeats thousands of
  // times is fetched once.
  void stallingTricklingAndRepeatingServers() {
    // Short idle and deadline time-outs for this test. Restore's destructor puts the defaults back
    // on every exit, including a QVERIFY that returns early.
    THttpCli::SetDefaultTimeouts(300, 1500);
    const struct Restore {
      ~Restore() { THttpCli::SetDefaultTimeouts(THttpCli::DefaultIdleTimeout, THttpCli::DefaultDeadline); }
    } restore;
    fake::FakeServer server;
    QVERIFY(server.listen());
    const QByteArray site = server.url().toLatin1();
    // The lists {"a"},{"x"},{"y"},{"p","q"} give two queries: the "p" query stalls, and the "q"
    // query gets 3000 copies of one link.
    const QByteArray silent = "/altavista/cgi-bin/query?pg=aq&q=(a)+and+(x)+and+(y)+and+(p)&r=ffa&stq=0&c9k";
    server.route("GET", "/altavista/cgi-bin/query", [&](const fake::Request &r) {
      if (r.target == silent) return fake::Reply::stall();
      QByteArray body;
      for (int i = 0; i < 3000; ++i) body += "</B><A HREF=" + site + "/same/links.htm>";
      return fake::Reply::text(200, "OK", body);
    });
    // At 100 ms between one-byte chunks, the body would take about 500 s. Bytes arrive faster than
    // the idle time-out, so only the deadline ends it.
    fake::Reply trickle = fake::Reply::text(200, "OK", QByteArray(5000, 'x'));
    trickle.chunks = QList<qsizetype>(4999, 1);
    trickle.chunkDelayMs = 100;
    server.route("GET", "/same/links.htm", trickle);

    TempAppDir app;
    HttpRun h(server, {{"a"}, {"x"}, {"y"}, {"p", "q"}}, "200", "30");
    QCOMPARE(h.list.Create(app.filePath("data/custom/found"), QString(), {}), CrawlerSiteList::Result::Done);
    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 10000);
    // One request per query; the stalled one is not retried.
    QCOMPARE(targets(server, "/altavista/").size(), 2);
    QCOMPARE(targets(server, "/same/"), QStringList{"/same/links.htm"});
    QVERIFY(h.engineStatus.contains("Failed (Connection timed out): " + server.url() + silent));
    QVERIFY(h.status.contains("Failed (Connection timed out): " + site + "/same/links.htm"));
    QCOMPARE(h.rejected, 1);
    // The stalled and trickling connections must all be closed once the run ends.
    QTRY_COMPARE(server.openConnections(), 0);
  }

  // The demo web's engine lists demo FFA pages over several result pages,
  // and each of those links to two exchange pages; a run crawls every page
  // once and saves each one's form; the workbench, with the saved list as
  // its database, submits a session to every site, and each page then shows
  // it.
  void crawlTheDemoWebAndSubmit() {
    fake::FakeServer server;
    DemoSite demo;
    // Every request without a route is answered by DemoSite.
    server.setFallback([&](const fake::Request &r) { return demo.handle(r); });
    QVERIFY(server.listen());

    TempAppDir app;
    HttpRun h(server, {{"free"}, {"links"}, {"ffa"}, {"submit"}}, "200", "30");
    // Changed after HttpRun is built and before Start, which the settings lambda allows.
    h.settings.extract = {"links.shtm", "link.shtm", "links.htm", "link.htm", "ffa.htm", "ffa.shtm"};
    h.settings.ignore = {">", "?", "=", "&", "%", "#", "+", ".exe", ".gif", ".cgi", "mailto:"};
    QCOMPARE(h.list.Create(app.filePath("data/custom/demo"), QString(), {}), CrawlerSiteList::Result::Done);
    QCOMPARE(h.run.Start(), CrawlerRun::StartResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(h.done(), 15000);

    // The demo's own hits for this query; the expected crawl is computed from them.
    const QList<int> hits = DemoSite::searchHits("(free)+and+(links)+and+(ffa)+and+(submit)");
    QVERIFY2(hits.size() > DemoSite::ResultsPerPage, "the query must find more than one result page");
    // Each result page's FFA pages first, then the exchange pages they link to.
    QStringList pages;
    // For each slice of one result page, every hit's FFA page comes first, then each hit's links
    // and ffa exchange pages.
    for (qsizetype from = 0; from < hits.size(); from += DemoSite::ResultsPerPage) {
      const QList<int> listed = hits.mid(from, DemoSite::ResultsPerPage);
      for (int n : listed) pages << server.url(QString("/ffa/%1/").arg(n));
      for (int n : listed)
        pages << server.url(QString("/ffa-links/%1/links.htm").arg(n))
              << server.url(QString("/ffa-pages/%1/ffa.htm").arg(n));
    }
    QCOMPARE(h.run.queue().crawled(), pages);
    // Ceiling division: for example, 25 hits at 10 a page give (25 + 9) / 10 = 3 result pages, so
    // 3 engine requests.
    const qsizetype resultPages = (hits.size() + DemoSite::ResultsPerPage - 1) / DemoSite::ResultsPerPage;
    QCOMPARE(targets(server, "/altavista/").size(), resultPages);
    QCOMPARE(h.rejected, 0);

    QVERIFY(h.list.Save());
    // One saved line per crawled page.
    const QStringList lines = readCustomDatabase(app.filePath("data/custom/demo.mvd"));
    QCOMPARE(lines.size(), pages.size());
    // Clears the log so that only the submissions' requests remain in it.
    server.clearLog();
    // Copies the category map, writes the session, and loads the saved list as the workbench's
    // database.
    ListSubmission workbench(app, app.filePath("data/custom/demo.mvd"));
    QVERIFY(workbench.submit());
    QCOMPARE(workbench.run->counters().successful, int(lines.size()));
    QCOMPARE(workbench.run->counters().failed, 0);
    QCOMPARE(workbench.errors, QStringList());
    QStringList scripts, expected, types;
    for (const QString &line : lines) {
      const SiteDefinition def = SiteDefinition::parse(line);
      types << def[SiteField::Cat_Type];
      // The script path the submission should hit: cgi_url without the server prefix and without
      // its query string.
      expected << def[SiteField::cgi_url].mid(server.url().size()).section(u'?', 0, 0);
      const QByteArray path = def[SiteField::Site_Url].mid(server.url().size()).toLatin1();
      // Asks DemoSite directly, leaving the server log untouched, whether each page now lists the
      // session's link and category.
      QVERIFY2(demo.handle({"GET", path, {}, {}}).body.contains("<a href=\"http://mine.example/\">Mine</a> (Business)"),
               path.constData());
    }
    // Both lists are sorted, since the order of submissions is not asserted.
    for (const fake::Request &r : server.requests()) scripts << QString::fromLatin1(r.path());
    scripts.sort();
    expected.sort();
    QCOMPARE(scripts, expected);
    // Exchange pages of both category kinds, and the FFA pages' own list
    // through its fixed category.
    QCOMPARE(types.count("Cat3"), hits.size());
    QCOMPARE(types.count("Cat2"), hits.size());
    QCOMPARE(types.count(""), hits.size());
  }
};

// No GUI application is created; the test's event loop drives the sockets and timers.
QTEST_GUILESS_MAIN(TestCrawlerHttp)
#include "test_crawlerhttp.moc"
