// Batch submissions: the batch file, the page lists, the POST body, and the
// batch step of a run, without a window.

#include <QLocale>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

#include "platform/errors.h"
#include "platform/httpcli.h"
#include "platform/inifile.h"
#include "sites/packedlist.h"
#include "sites/sessionrecord.h"
#include "tests/support/apperror.h"
#include "tests/workbench/runbench.h"
#include "workbench/formats/batchfile.h"
#include "workbench/submission/batchstep.h"

namespace {

// A batch file with a total count, two batch list entries and two batch sites. hub sets every key,
// including a site URL with user, password and port, which must come back exactly as written.
// empty has a section with no keys.
const QByteArray kBatchFile =
    "[count]\r\ncount=40\r\n"
    "[batchlist]\r\nhttp://pages.example/=\r\nlinkhub=\r\n"
    "[batchsites]\r\nhub=\r\nempty=\r\n"
    "[hub]\r\ncount=12\r\nsite=http://user:pw@hub.example:8080/start\r\nparse=kept\r\ntitle=t\r\nurl=u\r\n"
    "email=e\r\ncatagory=c\r\ncattype=Cat1\r\ndescription=d\r\npagename=main page\r\n"
    "cgiur=http://hub.example/cgi\r\n"
    "[empty]\r\n";

// A batch site section posting title, url, category and email to `cgiur`.
QByteArray batchSite(const QByteArray &name, const QString &site, const QString &cgiur) {
  // Because description= names no field, a batch body built from such a site carries t, u, c, e
  // and pagename only, as the expected bodies show.
  return "[" + name + "]\r\ncount=0\r\nsite=" + site.toLatin1() + "\r\ntitle=t\r\nurl=u\r\ncatagory=c\r\n" +
         "cattype=Cat1\r\nemail=e\r\ndescription=\r\npagename=main\r\ncgiur=" + cgiur.toLatin1() + "\r\n";
}

// Pages "http://pages.example/<name>/<n>" for n from 1 to count.
QStringList pageList(const QString &name, int count) {
  QStringList pages;
  for (int n = 1; n <= count; ++n) pages << QStringLiteral("http://pages.example/%1/%2").arg(name).arg(n);
  return pages;
}

void writePageList(const TempAppDir &app, const QString &file, const QStringList &pages) {
  // Page lists are stored packed: the lines are joined with CRLF, turned to bytes and passed
  // through packedlist::pack, the form loadBatchPages reads.
  app.writeFile(file, packedlist::pack(text::toBytes(text::joinCrLf(pages))));
}

// Batch sites "hub" (3 pages) and "ring" (2 pages, its count `ringCount`),
// in that order, posting to the bench's server.
void writeHubAndRing(const RunBench &bench, const QByteArray &ringCount = "0") {
  QByteArray ring = batchSite("ring", "http://127.0.0.1/", bench.server.url("/batch/ring/post"));
  // Only the ring's count line is rewritten, so a test can give one site an out-of-range count
  // while hub stays valid.
  ring.replace("count=0", "count=" + ringCount);
  bench.app.writeFile("data/batch.mvd", "[batchsites]\r\nhub=\r\nring=\r\n" +
                                            batchSite("hub", "http://127.0.0.1/", bench.server.url("/batch/hub/post")) +
                                            ring);
  writePageList(bench.app, "data/hub.mvc", pageList("hub", 3));
  writePageList(bench.app, "data/ring.mvc", pageList("ring", 2));
}

// The log from the batch step's first line to its last.
QStringList batchStep(const QStringList &log) {
  // The step's first and last lines bound the slice. If either is missing, or they come in the
  // wrong order, the result is empty, as when batches are left out.
  const qsizetype from = log.indexOf("Getting batch info.");
  const qsizetype to = log.indexOf("Starting database submissions");
  return from < 0 || to < from ? QStringList{} : log.mid(from, to - from + 1);
}

// The log lines of one batch site.
QStringList batchLines(const QStringList &pages, bool succeeded, const QString &host = "127.0.0.1") {
  // Each batch site logs a contact line, a blank, the info line and a blank, then every page URL,
  // then its result and its count.
  QStringList lines{"Contacting: " + host, " ", "Getting current batch information from : " + host, " "};
  lines << pages;
  if (succeeded)
    lines << "Submission to all " + host + " pages succeeded.";
  else
    lines << "Submission to all " + host + " pages failed." << host + " Server may be busy or down for maintenance.";
  // A failed POST submitted none of the pages it counted.
  lines << QStringLiteral("There are currently %1 sites submitted in this batch").arg(succeeded ? pages.size() : 0);
  return lines;
}

QStringList stepLines(const QStringList &sites, int total) {
  // The whole step wraps the per-site lines in the start line and the closing summary, where total
  // is the pages counted over all batch sites.
  return QStringList{"Getting batch info."} + sites +
         QStringList{" ", "Finnished batch submissions",
                     QStringLiteral("There are currently %1 sites submitted to in all batches").arg(total), " ",
                     "Starting database submissions"};
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort() {
  // The probe closes when it goes out of scope and frees the port, so connections to that port are
  // then refused.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

}  // namespace

class TestBatch : public QObject {
  Q_OBJECT
 private slots:
  void readsTheBatchFile() {
    TempAppDir app;
    app.writeFile("data/batch.mvd", kBatchFile);
    const BatchFile file(app.path());
    QCOMPARE(file.count(), 40);
    QCOMPARE(file.batchList(), QStringList({"http://pages.example/", "linkhub"}));
    QCOMPARE(file.batchSites(), QStringList({"hub", "empty"}));
    // Section lookup ignores case: "HUB" finds the hub section, and the name is kept as it was
    // asked for.
    const BatchSite hub = file.site("HUB");
    QCOMPARE(hub.name, "HUB");
    QCOMPARE(hub.count, 12);
    QCOMPARE(QStringList({hub.site, hub.parse, hub.title, hub.url, hub.email, hub.catagory, hub.cattype,
                          hub.description, hub.pagename, hub.cgiur}),
             QStringList({"http://user:pw@hub.example:8080/start", "kept", "t", "u", "e", "c", "Cat1", "d", "main page",
                          "http://hub.example/cgi"}));
    const BatchSite empty = file.site("empty");
    QCOMPARE(empty.count, 0);
    QVERIFY(empty.site.isEmpty() && empty.cgiur.isEmpty() && empty.pagename.isEmpty());

    // A path that holds no batch file gives a count of 0 and empty lists rather than an error.
    const BatchFile missing(app.filePath("nowhere"));
    QCOMPARE(missing.count(), 0);
    QVERIFY(missing.batchList().isEmpty() && missing.batchSites().isEmpty());
  }

  void countsOutOfRangeAreRefusedNamingWhere() {
    TempAppDir app;
    app.writeFile("data/batch.mvd", "[count]\r\ncount=-500\r\n[batchsites]\r\nhub=\r\n[hub]\r\ncount=2147483647\r\n");
    const BatchFile file(app.path());
    // Reading the total count and reading a site both raise an AppError that names the file or the
    // batch site and the allowed range of 0 to 1000000.
    QCOMPARE(appErrorOf([&] { file.count(); }), "The batch file \"" + app.filePath("data/batch.mvd") +
                                                    "\" has a page count out of range: \"-500\" (from 0 to 1000000)");
    QCOMPARE(appErrorOf([&] { file.site("hub"); }),
             QString("The batch site \"hub\" has a page count out of range: \"2147483647\" (from 0 to 1000000)"));
  }

  void countValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("number") << "40" << 40;
    // Surrounding spaces are trimmed and a leading plus sign is accepted. A word, an empty value
    // and a fraction read as 0 instead of being refused.
    QTest::newRow("spaces") << " 7 " << 7;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("word") << "many" << 0;
    QTest::newRow("fraction") << "2.5" << 0;
    QTest::newRow("the most") << "1000000" << 1000000;
    QTest::newRow("plus sign") << "+3" << 3;
    // Refused (-1): a count that would overflow the engine count or make no sense.
    QTest::newRow("one too many") << "1000001" << -1;
    QTest::newRow("int max") << "2147483647" << -1;
    QTest::newRow("past any int") << "99999999999999999999999" << -1;
    QTest::newRow("negative") << "-500" << -1;
  }
  void countValues() {
    QFETCH(QString, value);
    QFETCH(int, count);
    QCOMPARE(batchCountValue(value), count < 0 ? std::nullopt : std::optional<int>(count));
  }

  void body_data() {
    QTest::addColumn<QStringList>("names");  // title, url, catagory, email, description, pagename
    QTest::addColumn<QString>("cattype");
    QTest::addColumn<QString>("body");
    // Each pair is &name=value, with spaces sent as + and &, :, /, ?, = , @ and % percent-encoded.
    // é is sent as its Latin-1 byte %E9. The category Finance is mapped through the map to
    // Business.
    QTest::newRow("every pair") << QStringList{"t", "u", "c", "e", "d", "main"} << "Cat1"
                                << "&t=Big+Deal+%26+Co&u=http%3A%2F%2Fmy.example%2F%3Fa%3D1&c=Business"
                                   "&e=me%40my.example&d=caf%E9+50%25&pagename=main";
    // A field with no name is left out entirely, value and all.
    QTest::newRow("no pagename, no url name") << QStringList{"t", "", "c", "e", "d", ""} << "Cat1"
                                              << "&t=Big+Deal+%26+Co&c=Business&e=me%40my.example&d=caf%E9+50%25";
    // Cat9 finds no category value in the map, so the category name is sent with an empty value.
    // pagename is a fixed key whose value is the site's pagename, encoded.
    QTest::newRow("category missing from the map") << QStringList{"", "", "c", "", "", "p q&x=1"} << "Cat9"
                                                   << "&c=&pagename=p+q%26x%3D1";
    // With no names set, the body is empty rather than a lone &.
    QTest::newRow("nothing named") << QStringList{"", "", "", "", "", ""} << "Cat1"
                                   << "";
  }
  void body() {
    QFETCH(QStringList, names);
    QFETCH(QString, cattype);
    QFETCH(QString, body);
    TempAppDir app;
    app.writeFile("data/catagory.mvd", "[SubCat1]\r\nFinance=Business\r\n");
    const TIniFile map(app.filePath("data/catagory.mvd"));
    SessionRecord session;
    session.name = "s";
    session[SessionKey::title] = "Big Deal & Co";
    session[SessionKey::url] = "http://my.example/?a=1";
    session[SessionKey::catagory] = "Finance";
    session[SessionKey::email] = "me@my.example";
    session[SessionKey::description] = QString::fromLatin1("caf\xe9 50%");
    // The session's name key is filled so the expected bodies show that it is never sent.
    session[SessionKey::name] = "not sent";
    BatchSite site;
    site.title = names[0];
    site.url = names[1];
    site.catagory = names[2];
    site.email = names[3];
    site.description = names[4];
    site.pagename = names[5];
    site.cattype = cattype;
    QCOMPARE(batchBody(site, session, map), body);
  }

  void pageLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::newRow("plain") << "hub" << true;
    QTest::newRow("missing") << "absent" << false;
    // Names that climb out of the data folder, contain a backslash, are empty or contain a control
    // character are refused with AppError, even where a matching file exists.
    QTest::newRow("up a folder") << "../hub" << false;
    QTest::newRow("backslash") << "..\\hub" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("control") << "h\tub" << false;
  }
  void pageLists() {
    QFETCH(QString, name);
    QFETCH(bool, readable);
    TempAppDir app;
    const QByteArray pages = packedlist::pack("http://a.example/\r\nhttp://b.example/\r\n\r\nlast");
    app.writeFile("data/hub.mvc", pages);
    // Files are planted where each refused name would lead, so a refusal cannot be put down to a
    // missing file.
    app.writeFile("hub.mvc", pages);  // what a name climbing out of the data folder would reach
    app.writeFile("data/.mvc", pages);
    app.writeFile("data/h\tub.mvc", pages);
    try {
      const QStringList list = loadBatchPages(app.path(), name);
      QVERIFY(readable);
      // Empty lines inside the list are kept, and the last line needs no line end.
      QCOMPARE(list, QStringList({"http://a.example/", "http://b.example/", "", "last"}));
    } catch (const AppError &) {
      QVERIFY(!readable);
    }
  }

  // One batch site of 40 pages answering 302, then a database of two sites:
  // the pages count as 40 successful submissions and the sites go on from 41.
  void batchOfFortyPages() {
    // The expected log lines and report text are written for the C locale.
    QLocale::setDefault(QLocale::c());
    RunBench bench;
    bench.writeSites(2, 1);
    const QStringList pages = pageList("hub", 40);
    bench.app.writeFile("data/batch.mvd",
                        "[count]\r\ncount=40\r\n[batchsites]\r\nhub=\r\n" +
                            batchSite("hub", bench.server.url("/batch/hub/"), bench.server.url("/batch/hub/post")));
    writePageList(bench.app, "data/hub.mvc", pages);
    SubmissionRun &run = bench.open({"one"}, 1, true);
    bench.runToEnd();

    QStringList expected{"Starting Submissions", " ", "Starting Submission for http://one.example/"};
    // The forty pages take the numbers 1 to 40, so the database sites are logged as 41 and 42.
    expected << stepLines(batchLines(pages, true), 40);
    expected << bench.server.url("/add/1") << "41 Contacting: Site 1"
             << "41. Submission Finished  Result = OK";
    expected << bench.server.url("/add/2") << "42 Contacting: Site 2"
             << "42. Submission Finished  Result = OK";
    expected << " "
             << "All Submissions Finished";
    QCOMPARE(bench.lines, expected);

    const SubmissionRun::Counters &c = run.counters();
    // All 42 count as posted to, submitted, successful and finished: the 40 pages plus the 2
    // sites.
    QCOMPARE(QList<int>({c.postingTo, c.submitted, c.successful, c.failed, c.finished}),
             QList<int>({42, 42, 42, 0, 42}));
    QCOMPARE(run.batch().BatchCount, 40);
    QCOMPARE(run.batch().LastStatus, 0);

    // One POST for the whole batch, form-encoded, before the database's sites.
    const QList<fake::Request> &requests = bench.server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].method, "POST");
    QCOMPARE(requests[0].target, "/batch/hub/post");
    QCOMPARE(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The bench's map turns the category Business into biz. The description is left out because
    // the site names no field for it.
    QCOMPARE(requests[0].body, "&t=Title+of+one&u=http%3A%2F%2Fone.example%2F&c=biz&e=me%40example.com&pagename=main");
    QCOMPARE(requests[1].target, "/add/1");

    // The report carries the batch section between the session line and the
    // sites' lines.
    const QByteArray report = bench.app.readFile("reports/one.htm");
    QVERIFY(
        report.contains("</font></center>\r\n"
                        "<b><font color=\"#0000FF\">Starting Batch Submission</font></b>\r\n"
                        "<hr><font color=\"#008000\"><b> Contacting </b></font>127.0.0.1<br>\r\n"
                        "<center><b>Getting current batch information from : </b><font "
                        "color=\"#0000FF\">127.0.0.1</font></center><br>\r\n"
                        "<br><br>Submission to all <font color=\"#0000FF\">127.0.0.1</font> pages <font "
                        "color=\"#0000FF\">succeeded.</font>\r\n"
                        "<br>Time of submission was: "));
    QVERIFY(report.contains(
        "\r\n<br>There are currently 40 sites submitted in this batch\r\n"
        "<br><b><center>Finnished batch submissions</b></center>\r\n"
        "<br>There are currently 40 sites submitted to in all batches\r\n"
        "<hr><br><b><center><font color=\"#0000FF\"> Starting database submissions</font></center></b>\r\n"
        "<br>"));
  }

  // Batch sites of 3 and 2 pages ("hub", "ring") in front of one database
  // site answering 302.
  void batchResults_data() {
    QTest::addColumn<QString>("hubAnswer");
    QTest::addColumn<bool>("withRing");  // "ring" after "hub", answering 302
    QTest::addColumn<QStringList>("step");
    QTest::addColumn<int>("succeeded");
    QTest::addColumn<int>("failed");
    const QStringList hub = pageList("hub", 3), ring = pageList("ring", 2);
    // succeeded and failed include the one database site. Three pages plus the site make 4
    // successes, and a failed batch counts its 3 pages as failures.
    QTest::newRow("302") << "302" << false << stepLines(batchLines(hub, true), 3) << 4 << 0;
    QTest::newRow("404") << "404" << false << stepLines(batchLines(hub, false), 0) << 1 << 3;
    QTest::newRow("403 is a refusal too") << "403" << false << stepLines(batchLines(hub, false), 0) << 1 << 3;
    QTest::newRow("no answer, timed out") << "stall" << false << stepLines(batchLines(hub, false), 0) << 1 << 3;
    QTest::newRow("unreachable") << "closed" << false << stepLines(batchLines(hub, false), 0) << 1 << 3;
    // With ring listed first, its 2 pages succeed before hub's 3 fail. That gives 3 successes with
    // the site and a step total of 2.
    QTest::newRow("unreachable after an answered batch")
        << "closed" << true << stepLines(batchLines(ring, true) + batchLines(hub, false), 2) << 3 << 3;
    // The name ../hub is refused as a page list, so the batch logs no pages. It is still posted
    // and reports success with 0 sites, and no failure is counted.
    QTest::newRow("page list name leaves the data folder")
        << "outside" << false << stepLines(batchLines({}, true), 0) << 1 << 0;
    // The handler calls SubmitBatches again while the POST is outstanding. The step must ignore
    // that call and finish as in the plain 302 case.
    QTest::newRow("started again during the POST")
        << "reenter" << false << stepLines(batchLines(hub, true), 3) << 4 << 0;
    // With batches left out, no step lines appear and no batch POST is made.
    QTest::newRow("batches left out") << "unchecked" << false << QStringList{} << 1 << 0;
  }
  void batchResults() {
    QFETCH(QString, hubAnswer);
    QFETCH(bool, withRing);
    QFETCH(QStringList, step);
    QFETCH(int, succeeded);
    QFETCH(int, failed);
    RunBench bench;
    bench.writeSites(1, 1);
    bench.server.route("POST", "/batch/hub/post", [&](const fake::Request &) {
      if (hubAnswer == "404") return fake::Reply::text(404, "Not Found", "");
      if (hubAnswer == "403") return fake::Reply::text(403, "Forbidden", "");
      if (hubAnswer == "stall") return fake::Reply::stall();
      // The handler runs while the run waits for the hub POST, so this call re-enters the step
      // mid-request.
      if (hubAnswer == "reenter") bench.run->SubmitBatches();
      return fake::Reply::redirect("/thanks");
    });
    QString hubName = "hub";
    QString hubPost = bench.server.url("/batch/hub/post");
    // A port nothing listens on makes the hub POST fail to connect, so no request for hub reaches
    // the server.
    if (hubAnswer == "closed") hubPost = QStringLiteral("http://127.0.0.1:%1/batch/hub/post").arg(closedPort());
    if (hubAnswer == "outside") hubName = "../hub";
    QByteArray file = "[batchsites]\r\n" + QByteArray(withRing ? "ring=\r\n" : "") + hubName.toLatin1() + "=\r\n" +
                      batchSite(hubName.toLatin1(), "http://127.0.0.1/", hubPost) +
                      batchSite("ring", "http://127.0.0.1/", bench.server.url("/batch/ring/post"));
    bench.app.writeFile("data/batch.mvd", file);
    writePageList(bench.app, "data/hub.mvc", pageList("hub", 3));
    // ../hub would reach this list if the name were not refused, and its "outside" pages would
    // then show up in the step.
    writePageList(bench.app, "hub.mvc", pageList("outside", 4));
    writePageList(bench.app, "data/ring.mvc", pageList("ring", 2));
    SubmissionRun &run = bench.open({"one"}, 1, hubAnswer != "unchecked");
    // A 200 ms idle timeout ends the stall row quickly.
    run.batch().HTTP2->IdleTimeout = 200;
    bench.runToEnd();

    QCOMPARE(batchStep(bench.lines), step);
    // The number of page lines logged fixes where the database site's numbering starts.
    const int pages = int(step.filter("http://pages.example/").size());
    QVERIFY(bench.lines.contains(QStringLiteral("%1 Contacting: Site 1").arg(pages + 1)));
    QCOMPARE(run.counters().postingTo, pages + 1);
    QCOMPARE(run.counters().successful, succeeded);
    QCOMPARE(run.counters().failed, failed);
    const auto &requests = bench.server.requests();
    const auto batchPosts = std::count_if(requests.begin(), requests.end(),
                                          [](const fake::Request &r) { return r.path().startsWith("/batch/"); });
    // Expected batch requests: with hub's port closed only ring's POST arrives, when batches are
    // left out none arrive, and otherwise hub's POST arrives plus ring's when ring is listed.
    QCOMPARE(int(batchPosts), hubAnswer == "closed" ? int(withRing) : hubAnswer == "unchecked" ? 0 : 1 + int(withRing));
    QCOMPARE(bench.errors, QStringList{});
  }

  // The program closes while the batch POST waits: the POST is cancelled,
  // the step winds up, and nothing of the database is sent after the close.
  void closingDuringTheBatchStep() {
    RunBench bench;
    bench.writeSites(2, 1);
    bench.server.route("POST", "/batch/hub/post", [&](const fake::Request &) {
      // shutDown is called from inside the POST handler, so the close arrives while the batch
      // request is outstanding.
      bench.run->shutDown();
      return fake::Reply::stall();
    });
    writeHubAndRing(bench);
    SubmissionRun &run = bench.open({"one"}, 1, true);
    // Left to itself the POST would end by its idle time-out instead.
    run.batch().HTTP2->IdleTimeout = 2000;
    // The checks below run right after start returns, without waiting, so the shutdown has already
    // ended the step by then.
    run.start();
    QCOMPARE(run.batch().HTTP2->RequestError(), THttpError::Aborted);
    // postingTo and failed are 3, hub's pages only. Ring and the two database sites are never
    // counted.
    QCOMPARE(run.counters().postingTo, 3);
    QCOMPARE(run.counters().failed, 3);
    QVERIFY(!bench.lines.contains("Finnished batch submissions"));
    QVERIFY(run.LiveClients.empty());
    QVERIFY(!run.Timer1->isActive());
    QCOMPARE(bench.server.requests().size(), 1);
  }

  // "Stop" while the first of two batch sites waits for its POST: the POST is
  // cancelled and its batch fails, the second batch site and the database
  // are left alone, and the session ends as a stopped one does, the next
  // session still queued.
  void stopInTheBatchStep() {
    RunBench bench;
    bench.writeSites(2, 1);
    SubmissionRun::State during = SubmissionRun::State::Idle;
    bench.server.route("POST", "/batch/hub/post", [&](const fake::Request &) {
      // The state read just after pause is still BatchStep.
      bench.run->pause();  // the step cannot be paused
      during = bench.run->state();
      bench.run->stop();
      return fake::Reply::stall();
    });
    writeHubAndRing(bench);
    SubmissionRun &run = bench.open({"one", "two"}, 1, true);
    run.batch().HTTP2->IdleTimeout = 2000;
    QCOMPARE(run.start(), SubmissionRun::StartRefusal::None);
    // The run is already idle when start returns, with no QTRY wait.
    QVERIFY(bench.idle());
    QCOMPARE(during, SubmissionRun::State::BatchStep);
    QCOMPARE(run.batch().HTTP2->RequestError(), THttpError::Aborted);
    const QStringList step = QStringList{"Getting batch info."} + batchLines(pageList("hub", 3), false);
    // The first three lines are the session's opening. After hub's failure the log goes straight
    // to Submissions Stopped, without ring's lines or the step's summary.
    QCOMPARE(bench.lines.mid(3), step + QStringList({" ", "Submissions Stopped"}));
    QCOMPARE(bench.server.requests().size(), 1);
    // The stopped session "one" has left the queue, while "two" stays queued for a later start.
    QCOMPARE(bench.queued.names, QStringList{"two"});
    QCOMPARE(run.counters().failed, 3);
    QVERIFY(bench.app.readFile("reports/one.htm").contains("Starting Batch Submission"));
    QVERIFY(!run.Timer1->isActive());
    QCOMPARE(bench.errors, QStringList{});
  }

  // A batch file that cannot be read, or a batch site whose count is out of
  // range, is told and ends the step; the session goes on to the database.
  void batchFileErrorsEndTheStep_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("step");
    QTest::addColumn<QString>("error");
    QTest::newRow("unreadable batch file")
        << "unreadable" << stepLines({}, 0) << "Cannot open file \"%1/data/batch.mvd\". Not a regular file";
    QTest::newRow("count out of range") << "count" << stepLines(batchLines(pageList("hub", 3), true), 3)
                                        << "The batch site \"ring\" has a page count out of range: \"2147483647\"";
  }
  void batchFileErrorsEndTheStep() {
    QFETCH(QString, fault);
    QFETCH(QStringList, step);
    QFETCH(QString, error);
    RunBench bench;
    bench.writeSites(1, 1);
    // A directory in place of the batch file makes opening it fail as not a regular file.
    if (fault == "unreadable")
      QVERIFY(QDir().mkpath(bench.app.filePath("data/batch.mvd")));
    else
      writeHubAndRing(bench, "2147483647");
    SubmissionRun &run = bench.open({"one"}, 1, true);
    bench.runToEnd();
    QCOMPARE(bench.errors.size(), 1);
    // Only the start of the message is compared, and %1 is replaced by the temporary directory
    // first.
    QVERIFY2(bench.errors[0].startsWith(error.replace("%1", bench.app.path())), qPrintable(bench.errors[0]));
    QCOMPARE(batchStep(bench.lines), step);
    const int pages = int(step.filter("http://pages.example/").size());
    QVERIFY(bench.lines.contains(QStringLiteral("%1. Submission Finished  Result = OK").arg(pages + 1)));
    QCOMPARE(run.counters().successful, pages + 1);
    // The session has finished and left the queue despite the error.
    QCOMPARE(bench.queued.count(), 0);
  }

  // Whatever ends a batch site's turn, an error raised by a handler of its
  // lines included, the client keeps no address of the step's body, and
  // the next step posts its own.
  void anErrorDuringABatchLeavesTheClientClean() {
    RunBench bench;
    writeHubAndRing(bench);
    bench.server.route("POST", "/batch/hub/post", fake::Reply::redirect("/thanks"));
    bench.server.route("POST", "/batch/ring/post", fake::Reply::redirect("/thanks"));
    BatchStep step;
    QStringList errors;
    bool raise = true;
    connect(&step, &BatchStep::errorRaised, [&](const QString &text) { errors << text; });
    connect(&step, &BatchStep::logLine, [&](const QString &line) {
      // Throwing from a logLine handler at the contact line raises an error inside the step before
      // any POST is sent.
      if (raise && line.startsWith("Contacting: ")) throw AppError("The log cannot take the line");
    });
    // A category map made from an empty path has no entries, so c is sent empty in the body.
    const TIniFile categoryMap{QString()};
    SessionRecord session;
    session[SessionKey::title] = "Mine";
    QVERIFY(step.SubmitBatches(bench.app.path(), session, categoryMap));
    QCOMPARE(errors, QStringList{"The log cannot take the line"});
    // A null PostStream shows the client kept no pointer to the body of the turn that failed.
    QCOMPARE(step.HTTP2->PostStream, nullptr);
    QVERIFY(bench.server.requests().isEmpty());

    raise = false;
    QVERIFY(step.SubmitBatches(bench.app.path(), session, categoryMap));
    QCOMPARE(bench.server.requests().size(), 2);
    // On the second call both batch sites post. Hub's body carries only the title, with url,
    // category and email empty and the description left out.
    QCOMPARE(bench.server.requests()[0].body, QByteArray("&t=Mine&u=&c=&e=&pagename=main"));
    QCOMPARE(step.HTTP2->PostStream, nullptr);
  }

  // The batch file shipped with the program counts exactly the pages of its
  // lists, and every batch posts to the demo web.
  void defaultBatchFile() {
    // STAGED_APPDIR holds the application directory the program ships with, and each batch site's
    // count must equal the length of its page list.
    const BatchFile file(STAGED_APPDIR);
    QVERIFY(!file.batchSites().isEmpty());
    int pages = 0;
    for (const QString &name : file.batchSites()) {
      const BatchSite site = file.site(name);
      const int listed = int(loadBatchPages(STAGED_APPDIR, name).size());
      QCOMPARE(site.count, listed);
      pages += listed;
      QVERIFY(site.cgiur.startsWith("http://127.0.0.1:8741/batch/" + name + "/"));
      QVERIFY(file.batchList().contains(site.site));
    }
    QCOMPARE(file.count(), pages);
  }
};

QTEST_GUILESS_MAIN(TestBatch)
#include "test_batch.moc"
