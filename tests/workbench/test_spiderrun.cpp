// Whole spider runs against a local web server: the pages link to one
// another, to another host and to pages that fail; abort, the caps and
// failed saves.

#include <QSignalSpy>
#include <QTest>

#include "platform/errors.h"
#include "platform/httpcli.h"
#include "tests/support/fakeserver.h"
#include "workbench/spider/spiderrun.h"

class TestSpiderRun : public QObject {
  Q_OBJECT

  struct Fixture {
    fake::FakeServer server;
    SpiderRun run;
    QList<SpiderPage> saved;
    // The saved sessions' names, in the order they were saved; each page is
    // listed as it is saved.
    NameList listed;
    // Called as a page is saved, for what the user does meanwhile.
    std::function<void(const SpiderPage &)> onSave;
    QStringList statuses;
    QList<bool> states;
    QStringList errors;

    Fixture() {
      server.listen();
      run.SavedNames = [this]() -> const NameList & { return listed; };
      run.SavePage = [this](const SpiderPage &page) {
        saved << page;
        listed.append(page.name);
        if (onSave) onSave(page);
        return true;
      };
      QObject::connect(&run, &SpiderRun::status, &run, [this](const QString &line) { statuses << line; });
      QObject::connect(&run, &SpiderRun::runningChanged, &run, [this](bool running) { states << running; });
      QObject::connect(&run, &SpiderRun::errorRaised, &run, [this](const QString &text) { errors << text; });
    }
    // The server's address with another host name for the same machine.
    QString otherHost(const QString &path) const {
      return QString("http://localhost:%1%2").arg(server.port()).arg(path);
    }
    QStringList paths() const {
      QStringList out;
      for (const fake::Request &r : server.requests()) out << QString::fromLatin1(r.target);
      return out;
    }
    void page(const QByteArray &path, const QByteArray &body) {
      server.route("GET", path, fake::Reply::text(200, "OK", body));
    }
    bool runTo(const QString &start) {
      if (!run.start(start)) return false;
      return QTest::qWaitFor([&] { return !run.running(); }, 10000);
    }
  };

 private slots:
  void threePagesOneSessionEach() {
    Fixture f;
    f.page("/",
           "<html><head><title>Home</title>"
           "<meta name=\"description\" content=\"The home page\">"
           "<meta name=\"keywords\" content=\"home, start\"></head><body>"
           "<a href=\"/two.htm\">two</a> <a href=three.htm>three</a> <a href=\"mailto:me@x.rest\">mail</a> "
           "<a href=\"" +
               f.otherHost("/elsewhere.htm").toLatin1() + "\">away</a></body></html>");
    f.page("/two.htm",
           "<title>Two</title><body><a href=\"/index.html\">home</a><a href=\"three.htm\">3</a>"
           "<a href=\"/two.htm\">me</a></body>");
    f.page("/three.htm", "<title>Three</title><body><a href=\"/\">home</a><a href=\"two.htm\">2</a></body>");
    f.server.route("GET", "/elsewhere.htm", fake::Reply::text(200, "OK", "<title>Away</title>"));

    QSignalSpy found(&f.run, &SpiderRun::urlFound);
    QSignalSpy roots(&f.run, &SpiderRun::siteRootShown);
    const QString start = f.server.url();
    QVERIFY(f.runTo(start));

    QCOMPARE(f.paths(), QStringList({"/", "/two.htm", "/three.htm"}));
    QCOMPARE(f.saved.size(), 3);
    QCOMPARE(f.saved[0].name, "1271");
    QCOMPARE(f.saved[0].url, start);
    QCOMPARE(f.saved[0].title, "Home");
    QCOMPARE(f.saved[0].description, "The home page");
    QCOMPARE(f.saved[0].keys[0], "home");
    QCOMPARE(f.saved[0].keys[1], "start");
    QCOMPARE(f.saved[1].name, "1272");
    QCOMPARE(f.saved[1].url, start + "/two.htm");
    QCOMPARE(f.saved[1].title, "Two");
    QCOMPARE(f.saved[1].description, QString());
    QCOMPARE(f.saved[2].name, "1273");
    QCOMPARE(f.saved[2].title, "Three");

    QCOMPARE(f.run.found(), QStringList({start, start + "/three.htm", start + "/two.htm"}));
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0], QVariantList({start, qsizetype(0)}));
    QCOMPARE(roots.last().first().toString(), QString("127.0.0.1:%1").arg(f.server.port()));
    QVERIFY(f.run.queue().isEmpty());
    QCOMPARE(f.run.savedCount(), 3);
    QCOMPARE(f.states, QList<bool>({true, false}));

    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.statuses.first(), "Contacting... Please wait");
    QCOMPARE(f.statuses.last(), "All Done...3 Urls Found and added to your Sessions");
    for (const QString &line :
         {"Connected... to " + start, QString("Extracting Title.."), QString("Extracting Description.."),
          QString("Extracting Keywords.."), QString("Extracting Urls..2"), QString("Extracting Urls..3"),
          QString("Adding Url To Session List..."),
          // "/index.html" on page two is the start URL again, found at row 0.
          QString("Checking for possible duplicate Urls.. Item: 0")})
      QVERIFY2(f.statuses.contains(line), qPrintable(line));
  }

  // Sessions the user saves or deletes during a run count when the next
  // page is named.
  void sessionsSavedDuringARunAreSeen() {
    Fixture f;
    f.page("/", "<a href=\"/two.htm\">two</a><a href=\"/three.htm\">three</a>");
    f.page("/two.htm", "<title>Two</title>");
    f.page("/three.htm", "<title>Three</title>");
    f.listed = {"mine"};
    f.onSave = [&f](const SpiderPage &page) {
      if (page.name == "1271") {
        f.listed.append("1272");
        f.listed.append("x1273y");
      }
      if (page.name == "1274") f.listed.removeAt(f.listed.indexOf("1272"));
    };
    QVERIFY(f.runTo(f.server.url()));
    QStringList names;
    for (const SpiderPage &page : f.saved) names << page.name;
    QCOMPARE(names, QStringList({"1271", "1274", "1272"}));
  }

  // A start URL typed with its folder's "/" comes back from its pages
  // without it; that is the first page again, not a new session.
  void startUrlWithTrailingSlashIsNotSavedTwice() {
    Fixture f;
    f.page("/shop/",
           "<title>Shop</title><a href=\"/shop/\">home</a><a href=\"/shop/index.html\">home</a>"
           "<a href=\"/shop/two.htm\">two</a>");
    f.page("/shop/two.htm", "<title>Two</title><a href=\"/shop/\">home</a>");
    QVERIFY(f.runTo(f.server.url("/shop/")));
    QCOMPARE(f.paths(), QStringList({"/shop/", "/shop/two.htm"}));
    QCOMPARE(f.saved.size(), 2);
    QCOMPARE(f.statuses.last(), "All Done...2 Urls Found and added to your Sessions");
  }

  // Pages that cannot be fetched, that the server answers with an error, or
  // that a silent or trickling server holds past the time-outs, are not
  // saved; the run goes on past them. Another port is another site.
  void failedPagesAreNotSaved() {
    Fixture f;
    f.page("/",
           "<title>Home</title><a href=\"/missing.htm\">gone</a> <a href=\"/ok.htm\">ok</a> "
           "<a href=\"http://127.0.0.1:1/refused.htm\">refused</a> <a href=\"/refused.htm\">refused</a> "
           "<a href=\"/silent.htm\">silent</a> <a href=\"/trickle.htm\">trickle</a>");
    f.page("/ok.htm", "<title>Fine</title>");
    f.server.route("GET", "/missing.htm", fake::Reply::text(404, "Not Found", "<title>Missing</title>"));
    f.server.route("GET", "/refused.htm", fake::Reply::close());
    f.server.route("GET", "/silent.htm", fake::Reply::stall());
    fake::Reply trickle = fake::Reply::text(200, "OK", "<title>Slow</title>" + QByteArray(500, ' '));
    trickle.chunks = QList<qsizetype>(500, 1);
    trickle.chunkDelayMs = 20;
    f.server.route("GET", "/trickle.htm", trickle);
    f.run.HttpMap->IdleTimeout = 200;
    f.run.HttpMap->Deadline = 600;
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.paths(), QStringList({"/", "/missing.htm", "/ok.htm", "/refused.htm", "/silent.htm", "/trickle.htm"}));
    QCOMPARE(f.run.found().size(), 6);
    QStringList titles;
    for (const SpiderPage &page : f.saved) titles << page.title;
    QCOMPARE(titles, QStringList({"Home", "Fine"}));
    QCOMPARE(f.statuses.last(), "All Done...2 Urls Found and added to your Sessions");
  }

  // A start URL without any answer says why, not that nothing was found.
  void unreachableStartUrlSaysSo() {
    Fixture f;
    const QString start = QStringLiteral("http://127.0.0.1:%1/").arg(fake::closedPort());
    QVERIFY(f.runTo(start));
    QCOMPARE(f.statuses.last(), "Could not reach " + start + ": Connection refused");
    QVERIFY(f.saved.isEmpty());
    QCOMPARE(f.states, QList<bool>({true, false}));
    QCOMPARE(f.errors, QStringList{});
  }

  // Abort ends the page in flight, which is not saved, whether the server
  // had begun to answer or not; nothing after it is fetched.
  void abortWithAPageInFlight_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("body half sent") << true;
    QTest::newRow("no answer yet") << false;
  }
  void abortWithAPageInFlight() {
    QFETCH(bool, answered);
    Fixture f;
    fake::Reply reply = fake::Reply::text(
        200, "OK", "<title>Slow</title><a href=\"/next.htm\">n</a>" + QByteArray(200, ' ') + "<p>rest</p>");
    reply.chunks = {60};
    reply.chunkDelayMs = 60000;
    f.server.route("GET", "/", answered ? reply : fake::Reply::stall());
    f.page("/next.htm", "<title>Next</title>");

    QVERIFY(f.run.start(f.server.url()));
    if (answered)
      QTRY_VERIFY(f.statuses.contains("Extracting Urls..2"));
    else
      QTRY_COMPARE(f.server.requests().size(), 1);
    f.run.MapAbortClick();
    QTRY_VERIFY(!f.run.running());

    QVERIFY(f.saved.isEmpty());
    QCOMPARE(f.statuses.last(), "All Done...0 Urls Found and added to your Sessions");
    QVERIFY(f.run.queue().isEmpty());
    QCOMPARE(f.states, QList<bool>({true, false}));
    QTest::qWait(50);
    QCOMPARE(f.paths(), QStringList{"/"});
  }

  // Links in single quotes or none, with spaces around "=", are followed.
  void singleQuotedSite() {
    Fixture f;
    f.page("/", "<title>Home</title><a href='about.html'>a</a> <a class=x href = 'docs/guide.html'>g</a>");
    f.page("/about.html", "<title>About</title><A HREF=contact.html>c</A>");
    f.page("/docs/guide.html", "<title>Guide</title><a href='../about.html'>a</a><a href='step 1.html'>1</a>");
    f.page("/contact.html", "<title>Contact</title>");
    f.page("/docs/step%201.html", "<title>Step</title>");
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.paths(), QStringList({"/", "/about.html", "/docs/guide.html", "/contact.html", "/docs/step%201.html"}));
    QCOMPARE(f.saved.size(), 5);
    QVERIFY(!f.paths().join(' ').contains('\''));
  }

  // A run that starts in a folder stays inside it and reaches every page of
  // it, whatever depth the links are written from.
  void subfolderSite() {
    Fixture f;
    f.page("/docs/",
           "<title>Docs</title><a href=\"intro.html\">i</a><a href=\"api/\">api</a>"
           "<a href=\"/\">site home</a><a href=\"../blog/\">blog</a>");
    f.page("/docs/intro.html", "<a href=\"api/calls.html\">c</a><a href=\"./\">up</a>");
    f.page("/docs/api/", "<a href=\"calls.html\">c</a><a href=\"../intro.html\">i</a><a href=\"../../x.html\">x</a>");
    f.page("/docs/api/calls.html", "<a href=\"../../docs/api/more.html\">m</a>");
    f.page("/docs/api/more.html", "<title>More</title>");
    QVERIFY(f.runTo(f.server.url("/docs/")));
    QCOMPARE(f.paths(),
             QStringList({"/docs/", "/docs/intro.html", "/docs/api/", "/docs/api/calls.html", "/docs/api/more.html"}));
    QCOMPARE(f.saved.size(), 5);
  }

  // Links are joined to the page's <base href>; a link holding "#" is not
  // followed, so a page reached only through one is no session.
  void baseAndFragments() {
    Fixture f;
    f.page("/docs/",
           "<head><base href=\"/docs/api/\"><title>Docs</title></head>"
           "<a href=\"calls.html\">c</a><a href=\"../intro.html#top\">i</a>");
    f.page("/docs/api/calls.html", "<title>Calls</title>");
    f.page("/docs/intro.html", "<title>Intro</title>");
    QVERIFY(f.runTo(f.server.url("/docs/")));
    QCOMPARE(f.paths(), QStringList({"/docs/", "/docs/api/calls.html"}));
    QCOMPARE(f.saved.size(), 2);
    QCOMPARE(f.saved[0].title, "Docs");
  }

  // A redirect is not saved: the page it names inside the site is fetched
  // once in its place; one that leads out of the site or round again is
  // not followed.
  void redirects() {
    Fixture f;
    f.server.route("GET", "/docs", fake::Reply::redirect(f.server.url("/docs/").toLatin1(), 301, "Moved"));
    f.page("/docs/", "<title>Docs</title><a href=old.html>o</a><a href=out.html>x</a><a href=loop.html>l</a>");
    f.server.route("GET", "/docs/old.html", fake::Reply::redirect("new.html"));
    f.page("/docs/new.html", "<title>New</title><a href=\"old.html\">o</a>");
    f.server.route("GET", "/docs/out.html", fake::Reply::redirect("/elsewhere.html"));
    f.server.route("GET", "/docs/loop.html", fake::Reply::redirect("loop2.html"));
    f.server.route("GET", "/docs/loop2.html", fake::Reply::redirect("loop.html"));
    QVERIFY(f.runTo(f.server.url("/docs")));
    QCOMPARE(f.paths(), QStringList({"/docs", "/docs/", "/docs/old.html", "/docs/out.html", "/docs/loop.html",
                                     "/docs/new.html", "/docs/loop2.html"}));
    QStringList saved;
    for (const SpiderPage &page : f.saved) saved << page.url.mid(f.server.url().size()) + ' ' + page.name;
    QCOMPARE(saved, QStringList({"/docs/ 1271", "/docs/new.html 1272"}));
    QCOMPARE(f.statuses.last(), "All Done...2 Urls Found and added to your Sessions");
  }

  void pageCapStopsTheRun() {
    Fixture f;
    f.run.PageCap = 2;
    f.page("/", "<a href=/a.htm>a</a><a href=/b.htm>b</a><a href=/c.htm>c</a>");
    for (const char *path : {"/a.htm", "/b.htm", "/c.htm"}) f.page(path, "<title>x</title>");
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.paths(), QStringList({"/", "/a.htm"}));
    QCOMPARE(f.saved.size(), 2);
    QCOMPARE(f.statuses.last(), "Page limit of 2 reached...2 Urls Found and added to your Sessions");
    QVERIFY(f.run.queue().isEmpty());
    QCOMPARE(f.run.found().size(), 4);
  }

  // A long page is read as far as any page read of the program goes: a link
  // past its first 2 MiB is followed.
  void linkFarIntoALongPage() {
    Fixture f;
    QByteArray body = "<title>Manual</title>";
    while (body.size() < 2 * 1024 * 1024 + 100000) body += "<p>A paragraph of the manual, <b>long</b> as they go.</p>\n";
    f.page("/", body + "<a href=\"/far.htm\">far</a>");
    f.page("/far.htm", "<title>Far</title>");
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.paths(), QStringList({"/", "/far.htm"}));
    QCOMPARE(f.saved.size(), 2);
    QCOMPARE(f.saved[1].title, "Far");
  }

  // A page that would not end is cut at the byte cap and saved with what was
  // read before it.
  void byteCapEndsAPage() {
    Fixture f;
    f.run.PageByteCap = 4096;
    fake::Reply endless = fake::Reply::text(
        200, "OK", "<title>Big</title>" + QByteArray(1 << 20, 'z') + "<meta name=\"description\" content=\"tail\">");
    endless.sendLength = false;
    endless.chunks = QList<qsizetype>(1024, 1024);
    endless.chunkDelayMs = 5;
    f.server.route("GET", "/", endless);
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.run.HttpMap->RequestError(), THttpError::BodyTooLarge);
    QCOMPARE(f.run.HttpMap->ReceivedBytes(), 4096);
    QCOMPARE(f.saved.size(), 1);
    QCOMPARE(f.saved[0].title, "Big");
    QCOMPARE(f.saved[0].description, QString());
    QCOMPARE(f.statuses.last(), "All Done...1 Urls Found and added to your Sessions");
  }

  // A save that fails ends the run at that page, back to idle; a thrown
  // error is reported.
  void failedSaveReturnsToIdle_data() {
    QTest::addColumn<bool>("throws");
    QTest::newRow("refused") << false;
    QTest::newRow("error") << true;
  }
  void failedSaveReturnsToIdle() {
    QFETCH(bool, throws);
    Fixture f;
    f.page("/", "<a href=/a.htm>a</a>");
    f.page("/a.htm", "<title>a</title>");
    f.run.SavePage = [throws](const SpiderPage &) -> bool {
      if (throws) throw AppError("Unable to write to session.mvd");
      return false;
    };
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.paths(), QStringList{"/"});
    QCOMPARE(f.states, QList<bool>({true, false}));
    QVERIFY(f.run.queue().isEmpty());
    QCOMPARE(f.statuses.last(), "Adding Url To Session List...");
    QCOMPARE(f.errors, throws ? QStringList{"Unable to write to session.mvd"} : QStringList());

    // The next start runs afresh.
    f.run.SavePage = [](const SpiderPage &) { return true; };
    QVERIFY(f.runTo(f.server.url()));
    QCOMPARE(f.statuses.last(), "All Done...2 Urls Found and added to your Sessions");
  }

  void refusedStarts() {
    Fixture f;
    QSignalSpy cleared(&f.run, &SpiderRun::foundCleared);
    QVERIFY(!f.run.start(""));
    QVERIFY(!f.run.start("/no/host.htm"));
    QCOMPARE(cleared.size(), 0);
    QVERIFY(f.statuses.isEmpty());
    f.server.route("GET", "/", fake::Reply::stall());
    QVERIFY(f.run.start(f.server.url()));
    QVERIFY(!f.run.start(f.server.url()));  // one run at a time
    f.run.MapAbortClick();
    QTRY_VERIFY(!f.run.running());
  }
};

QTEST_GUILESS_MAIN(TestSpiderRun)
#include "test_spiderrun.moc"
