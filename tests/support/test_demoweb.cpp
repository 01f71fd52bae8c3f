/*
 * Checks the demo web in two ways. In process, a fake::FakeServer sends its requests to a
 * DemoSite, and THttpCli fetches pages from it. Out of process, the bash functions of demoweb.sh
 * run as child processes with a chosen environment. The DemoSite member keeps its state across
 * test functions, so pages visited and submissions made by earlier tests are still there later.
 * indexShowsTheLatestSubmissionsNewestFirst uses its own DemoSite so that it starts empty. Update
 * archives are checked by extracting them with TRAR and loading the packed lists they hold.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "platform/httpcli.h"
#include "sites/packedlist.h"
#include "tests/support/fakeserver.h"
#include "tools/demoweb/demosite.h"
#include "workbench/update/rar/trar.h"

namespace {

// ./run's steps, run as ./run runs them: the functions of its script,
// sourced by bash.
struct Shell {
  // Stays -1 when bash did not finish in time or did not exit normally, so any test that expects 0
  // or 1 fails.
  int exitCode = -1;
  QString out;
  QString err;
};
// "bash -c" makes the argument after the command string its $0, here demoweb.sh, which the command
// sources; args then become $1, $2 and so on. A null demoPort leaves the variable unset, while an
// empty one sets it to "", and the port tests tell these two apart.
Shell runScript(const QString &commands, const QStringList &args = {}, const QString &demoPort = {}) {
  QProcess bash;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removed first so that a value in the test's own environment cannot reach the "not set" case.
  env.remove("CORVANTI_DEMO_PORT");
  if (!demoPort.isNull()) env.insert("CORVANTI_DEMO_PORT", demoPort);
  bash.setProcessEnvironment(env);
  // With set -euo pipefail, a failing step inside a sourced function ends the shell with that
  // step's status, which becomes exitCode.
  bash.start("bash", QStringList{"-c", "set -euo pipefail; source \"$0\"; " + commands,
                                 CORVANTI_SCRIPTS "/demoweb.sh"} +
                         args);
  Shell shell;
  // Waits at most 60 seconds.
  if (!bash.waitForFinished(60000) || bash.exitStatus() != QProcess::NormalExit) return shell;
  shell.exitCode = bash.exitCode();
  // Only stdout is trimmed; stderr keeps its trailing newline, which the expected messages
  // include.
  shell.out = QString::fromUtf8(bash.readAllStandardOutput()).trimmed();
  shell.err = QString::fromUtf8(bash.readAllStandardError());
  return shell;
}

// Unpacks an update archive into dir and reads the two databases it holds.
bool unpackUpdate(const QString &archive, const QString &dir, QStringList &sites, QStringList &engines) {
  // Test() runs before Extract(), and because of the short-circuit an archive that fails the test
  // is never extracted. The lists are filled from the two extracted databases with
  // packedlist::StartKey.
  TRAR rar;
  rar.ArchiveName = archive;
  rar.TargetDir = dir;
  if (!rar.Test() || !rar.Extract()) return false;
  LoadPackedList(dir + "/data/data.mvc", sites, packedlist::StartKey);
  LoadPackedList(dir + "/data/engines.mvc", engines, packedlist::StartKey);
  return true;
}

}  // namespace

// The demo web as the program meets it: through THttpCli, with form bodies as
// the submission engine builds them.
class TestDemoWeb : public QObject {
  Q_OBJECT
  fake::FakeServer server;
  // Shared by every test function through the server fallback, so its lists and visited pages
  // build up over the run.
  DemoSite site;

  struct Answer {
    int code = 0;
    QString reason;
    QString location;
    QByteArray body;
  };

  // Collects the body into a.body through a QBuffer. A form is always given as the post stream,
  // even an empty one for GET. A thrown EHttpException is swallowed, so error statuses such as 404
  // still report their code and reason.
  Answer fetch(const QByteArray &method, const QString &path, const QByteArray &form = {}) {
    THttpCli client;
    Answer a;
    QBuffer body(&a.body);
    body.open(QIODevice::WriteOnly);
    // A non-const copy, because the QBuffer needs a mutable array to point at.
    QByteArray sent = form;
    QBuffer post(&sent);
    post.open(QIODevice::ReadOnly);
    client.URL = server.url(path);
    client.BodyStream = &body;
    client.PostStream = &post;
    // Runs as header data arrives and reads LastResponse. A line beginning "Location: " has those
    // 10 characters dropped, so a.location holds only the target, such as "/ffa/3/".
    client.OnHeaderData = [&a](THttpCli *c) {
      if (c->LastResponse().startsWith("Location: ")) a.location = c->LastResponse().mid(10);
    };
    try {
      method == "POST" ? client.FetchPost() : client.FetchGet();
    } catch (const EHttpException &) {
    }
    a.code = client.ResponseCode();
    a.reason = client.ResponseText();
    return a;
  }

 private slots:
  void initTestCase() {
    // The server is given only this fallback, so every request it receives goes to site.
    server.setFallback([this](const fake::Request &r) { return site.handle(r); });
    QVERIFY(server.listen());
  }

  void pagesCarryTheirForms_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("contains");
    QTest::newRow("ffa") << "/ffa/7/"
                         << QStringList{"<title>Demo FFA page 7</title>",
                                        "method=\"POST\" action=\"/ffa/7/add.cgi\"",
                                        "name=\"name\"",
                                        "name=\"email\"",
                                        "name=\"url\"",
                                        "name=\"title\"",
                                        "<select name=\"catagory\">",
                                        "No links yet."};
    QTest::newRow("classifieds") << "/classifieds/12/"
                                 << QStringList{"method=\"POST\" action=\"/classifieds/12/post.cgi\"",
                                                "name=\"name\"",
                                                "name=\"email\"",
                                                "name=\"url\"",
                                                "name=\"title\"",
                                                "name=\"description\"",
                                                "name=\"phone\"",
                                                "<select name=\"section\">"};
    // The exchange links are absolute URLs built from server.url, so they carry whatever port the
    // fake server listened on.
    QTest::newRow("ffa exchange links") << "/ffa/7/"
                                        << QStringList{"<a href=\"" + server.url("/ffa-links/7/links.htm") + "\">",
                                                       "<a href=\"" + server.url("/ffa-pages/7/ffa.htm") + "\">"};
    QTest::newRow("ffa-links") << "/ffa-links/7/links.htm"
                               << QStringList{"<FORM METHOD=POST ACTION=add.cgi>",
                                              "<INPUT TYPE=HIDDEN NAME=page VALUE=links7>",
                                              "NAME=URL",
                                              "NAME=TITLE",
                                              "<SELECT NAME=SECTION>",
                                              "<OPTION>Web_Stuff",
                                              "No links yet."};
    QTest::newRow("ffa-pages") << "/ffa-pages/7/ffa.htm"
                               << QStringList{"<form method=\"get\" action=\"../7/add.cgi?\">",
                                              "name=\"newurl\"",
                                              "name=\"sitetitle\"",
                                              "<textarea name=\"description\"",
                                              "<select name=\"selection\">",
                                              "<option>Web Stuff",
                                              "No links yet."};
    QTest::newRow("engine") << "/engines/4/addurl.html"
                            << QStringList{"method=\"GET\" action=\"/engines/4/add\"", "name=\"url\"",
                                           "name=\"email\""};
  }
  void pagesCarryTheirForms() {
    QFETCH(QString, path);
    QFETCH(QStringList, contains);
    const Answer a = fetch("GET", path);
    QCOMPARE(a.code, 200);
    QCOMPARE(a.reason, QString("OK"));
    // Each expected string is searched for as its Latin-1 bytes, anywhere in the body, in no set
    // order.
    for (const QString &s : contains) QVERIFY2(a.body.contains(s.toLatin1()), qPrintable(s));
  }

  void submissionsAreKeptAndShown_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown");
    // Each row is the request, the expected status and Location, the page that should then list
    // the submission, and the text it should show. The title "My <site>" is expected back as "My
    // &lt;site&gt;", HTML-escaped.
    QTest::newRow("ffa") << QByteArray("POST") << "/ffa/3/add.cgi"
                         << QByteArray(
                                "&title=My+%3Csite%3E&url=http%3A%2F%2Fmy.example%2F&catagory=Travel"
                                "&name=Ann&email=ann%40my.example")
                         << 302 << "/ffa/3/"
                         << "/ffa/3/"
                         << "<a href=\"http://my.example/\">My &lt;site&gt;</a> (Travel) from Ann";
    QTest::newRow("ffa-links") << QByteArray("POST") << "/ffa-links/3/add.cgi"
                               << QByteArray(
                                      "&TITLE=Linked&URL=http%3A%2F%2Fl.example%2F&SECTION=Travel&NAME=Lee"
                                      "&page=links3")
                               << 302 << "/ffa-links/3/links.htm"
                               << "/ffa-links/3/links.htm"
                               << "<a href=\"http://l.example/\">Linked</a> (Travel) from Lee";
    // This form is a GET form, so its fields travel in the query string and the body stays empty.
    QTest::newRow("ffa-pages") << QByteArray("GET")
                               << "/ffa-pages/3/add.cgi?&sitetitle=Paged&newurl=http%3A%2F%2Fp.example%2F"
                                  "&selection=Web+Stuff&email=p%40p.example"
                               << QByteArray() << 302 << "/ffa-pages/3/ffa.htm"
                               << "/ffa-pages/3/ffa.htm"
                               << "<a href=\"http://p.example/\">Paged</a> (Web Stuff) from p@p.example";
    QTest::newRow("classifieds") << QByteArray("POST") << "/classifieds/5/post.cgi"
                                 << QByteArray(
                                        "&title=Bike&url=http%3A%2F%2Fb.example%2F&name=Bo&email=b%40b.example"
                                        "&description=Red+bike&phone=555&section=For+Sale")
                                 << 302 << "/classifieds/5/"
                                 << "/classifieds/5/"
                                 << "<b>For Sale</b>: <a href=\"http://b.example/\">Bike</a> Red bike (Bo, 555)";
    // The engine answers 200 with no redirect, so the expected location is empty, and its list
    // shows on addurl.html rather than on the action path.
    QTest::newRow("engine") << QByteArray("GET") << "/engines/2/add?&url=http%3A%2F%2Fe.example%2F&email=e%40e.example"
                            << QByteArray() << 200 << ""
                            << "/engines/2/addurl.html"
                            << "<p>http://e.example/</p>";
  }
  void submissionsAreKeptAndShown() {
    QFETCH(QByteArray, method);
    QFETCH(QString, action);
    QFETCH(QByteArray, form);
    QFETCH(int, code);
    QFETCH(QString, location);
    QFETCH(QString, page);
    QFETCH(QString, shown);
    const Answer sent = fetch(method, action, form);
    QCOMPARE(sent.code, code);
    // A 302 must carry "Found" as its reason and a 200 must carry "OK".
    QCOMPARE(sent.reason, code == 302 ? QString("Found") : QString("OK"));
    QCOMPARE(sent.location, location);
    QVERIFY(fetch("GET", page).body.contains(shown.toLatin1()));
    // Other numbers keep their own lists.
    QVERIFY(!fetch("GET", QString(page).replace(QRegularExpression("/\\d+/"), "/99/")).body.contains(shown.toLatin1()));
  }

  void batchPagesRedirect() {
    // Batch pages redirect on both GET and POST, and a page that was posted to then shows as a
    // link on the index.
    QCOMPARE(fetch("GET", "/batch/alpha/page1.html").code, 302);
    QCOMPARE(fetch("POST", "/batch/alpha/page2.html", "&url=x").code, 302);
    QVERIFY(fetch("GET", "/").body.contains("<a href=\"/batch/alpha/page2.html\">"));
  }

  void indexListsFirstAndVisitedPages() {
    // Fetching /ffa/42/ should put it on the index; /ffa/41/ is fetched by no test, so it must be
    // missing.
    fetch("GET", "/ffa/42/");
    const QByteArray index = fetch("GET", "/").body;
    for (const char *link : {"/ffa/1/", "/ffa/3/", "/ffa/42/", "/classifieds/2/", "/engines/3/addurl.html"})
      QVERIFY2(index.contains(QByteArray("href=\"") + link + "\""), link);
    QVERIFY(!index.contains("/ffa/41/"));
  }

  void indexShowsTheLatestSubmissionsNewestFirst() {
    DemoSite fresh;
    // Builds fake::Request values and calls the fresh site directly, with no HTTP or server in
    // between.
    const auto send = [&fresh](const QByteArray &method, const QByteArray &target, const QByteArray &body) {
      fake::Request r;
      r.method = method;
      r.target = target;
      r.body = body;
      return fresh.handle(r);
    };
    QVERIFY(send("GET", "/", "").body.contains("<h2>Latest submissions</h2>\r\n<p>Nothing submitted yet.</p>"));
    send("POST", "/ffa/3/add.cgi", "&title=My+%3Csite%3E&url=http%3A%2F%2Fmy.example%2F");
    send("POST", "/classifieds/5/post.cgi", "&title=Bike&url=http%3A%2F%2Fb.example%2F");
    send("GET", "/engines/2/add?&url=http%3A%2F%2Fe.example%2F", "");
    send("POST", "/batch/linkhub/submit.cgi", "&sitetitle=Hub+entry&siteurl=http%3A%2F%2Fh.example%2F");
    QByteArray index = send("GET", "/", "").body;
    // The newest submission comes first, so this is the reverse of the order in which the four
    // were sent.
    const QByteArray shown[] = {
        "<p><a href=\"/batch/linkhub/submit.cgi\">/batch/linkhub/submit.cgi</a>: Hub entry (http://h.example/)</p>",
        "<p><a href=\"/engines/2/addurl.html\">Demo engine 2</a>: http://e.example/</p>",
        "<p><a href=\"/classifieds/5/\">Demo classifieds 5</a>: Bike (http://b.example/)</p>",
        "<p><a href=\"/ffa/3/\">Demo FFA page 3</a>: My &lt;site&gt; (http://my.example/)</p>"};
    // Each line is searched for from the place of the previous match, so the order is checked and
    // every line must come after the heading.
    qsizetype at = index.indexOf("<h2>Latest submissions</h2>");
    for (const QByteArray &line : shown) {
      const qsizetype next = index.indexOf(line, at);
      QVERIFY2(next > at, line.constData());
      at = next;
    }

    // LatestShown later submissions fill the list. The hub entry, the newest of the first four,
    // must then be gone, and so must the other three. "Later 19" is sent only when LatestShown is
    // at least 20.
    for (int i = 0; i < DemoSite::LatestShown; ++i)
      send("POST", "/ffa/1/add.cgi", "&title=Later+" + QByteArray::number(i) + "&url=u");
    index = send("GET", "/", "").body;
    QVERIFY(index.contains("Later 0 (u)") && index.contains("Later 19 (u)"));
    QVERIFY(!index.contains("Hub entry"));
  }

  // The demo web's port is 8741 unless CORVANTI_DEMO_PORT names another;
  // anything but a port number stops ./run with the reason.
  void demoPortComesFromTheEnvironment_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("port");  // empty: refused
    QTest::newRow("not set") << QString() << "8741";
    QTest::newRow("empty") << "" << "8741";
    QTest::newRow("another port") << "18741" << "18741";
    // A leading zero is accepted, and the script prints the number without it.
    QTest::newRow("leading zero") << "08742" << "8742";
    QTest::newRow("highest") << "65535" << "65535";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("too high") << "65536" << "";
    QTest::newRow("a word") << "http" << "";
    QTest::newRow("with a host") << "127.0.0.1:9000" << "";
  }
  void demoPortComesFromTheEnvironment() {
    QFETCH(QString, variable);
    QFETCH(QString, port);
    // A null variable leaves CORVANTI_DEMO_PORT unset, which is what separates the "not set" row
    // from the "empty" one.
    const Shell shell = runScript("corvanti_demo_port", {}, variable);
    // A refused value must end the script with status 1, print nothing on stdout and give the
    // exact reason on stderr.
    QCOMPARE(shell.exitCode, port.isEmpty() ? 1 : 0);
    QCOMPARE(shell.out, port);
    QCOMPARE(shell.err, port.isEmpty() ? "CORVANTI_DEMO_PORT must be a port number from 1 to 65535, not \"" +
                                             variable + "\".\n"
                                       : QString());
  }

  // When the port is taken the demo web cannot start: the script says so,
  // names the way out and fails, so ./run stops before the program starts
  // and submits to whatever listens there.
  void startScriptStopsWhenThePortIsTaken_data() {
    QTest::addColumn<bool>("taken");
    QTest::newRow("port taken") << true;
    QTest::newRow("port free") << false;
  }
  void startScriptStopsWhenThePortIsTaken() {
    QFETCH(bool, taken);
    QTcpServer holder;
    // Listening on port 0 lets the system pick a free port. In the taken case holder keeps
    // listening, so the demo web cannot bind it. In the free case the port is closed again just
    // before the script uses it.
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 port = holder.serverPort();
    if (!taken) holder.close();
    QTemporaryDir dir;
    // The arguments are the program, the port and the log path. echo runs only when the start
    // succeeds, so stdout stays empty on failure.
    const Shell shell = runScript("corvanti_start_demoweb \"$1\" \"$2\" \"$3\" && echo \"pid=$corvanti_demoweb_pid\"",
                                  {DEMOWEB_PROGRAM, QString::number(port), dir.filePath("log")});
    if (taken) {
      QCOMPARE(shell.exitCode, 1);
      QCOMPARE(shell.out, QString());
      // The text after the last ": " is the system's error message, so only the start and end of
      // stderr are compared.
      const QString said = QString("The demo web did not start: demoweb: cannot listen on 127.0.0.1:%1: ").arg(port);
      QVERIFY2(shell.err.startsWith(said), qPrintable(shell.err));
      QVERIFY2(shell.err.endsWith(QString("\nPort %1 is taken by another program. Stop that program, or choose a "
                                          "free port for the demo web:\n  CORVANTI_DEMO_PORT=<port> ./run\n")
                                      .arg(port)),
               qPrintable(shell.err));
    } else {
      QCOMPARE(shell.exitCode, 0);
      QVERIFY2(shell.out.startsWith("pid="), qPrintable(shell.out));
      const qint64 pid = shell.out.mid(4).toLongLong();
      QVERIFY(pid > 0);
      ::kill(pid_t(pid), SIGTERM);
      QCOMPARE(shell.err, QString());
    }
  }

  // A fresh application directory names the demo web on the chosen port in
  // its settings, its batch list and every packed database; files already
  // there stay as they were, and the script says which port they name.
  void freshDirectoryNamesTheChosenPort_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("default port") << "8741";
    QTest::newRow("another port") << "18741";
  }
  void freshDirectoryNamesTheChosenPort() {
    QFETCH(QString, port);
    QTemporaryDir dir;
    const QString app = dir.filePath("app");
    const QString staged = CORVANTI_BUILD "/appdir";
    const QString packer = CORVANTI_BUILD "/tools/packlist/packlist";
    // Lays out the application directory from the staged build tree, packing its databases with
    // the built packlist tool.
    Shell shell = runScript("corvanti_layout_appdir \"$1\" \"$2\" \"$3\" \"$4\"", {staged, app, port, packer});
    QCOMPARE(shell.exitCode, 0);
    QCOMPARE(shell.err, QString());

    const QByteArray demo = "127.0.0.1:" + port.toLatin1();
    const auto readText = [](const QString &path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The settings file is compared byte for byte, CRLF line ends included.
    QCOMPARE(readText(app + "/corvanti.ini"),
             "[Settings]\r\nUpdateServer=http://" + demo + "\r\nEngineRoot=http://" + demo +
                 "/altavista\r\nActionHostRewrites=\r\n");
    const QByteArray batch = readText(app + "/data/batch.mvd");
    QVERIFY(batch.contains("site=http://" + demo + "/batch/linkhub/"));
    QCOMPARE(batch.count("127.0.0.1:"), batch.count(demo));
    int packed = 0;
    for (const QString &name : QDir(app + "/data").entryList({"*.mvc"})) {
      const QByteArray text = packedlist::unpack(readText(app + "/data/" + name));
      QVERIFY2(text.contains("http://" + demo + "/"), qPrintable(name));
      QCOMPARE(text.count("127.0.0.1:"), text.count(demo));
      ++packed;
    }
    // Exactly four packed databases must be laid out, and each must name the chosen port.
    QCOMPARE(packed, 4);

    // Laid out again for another port, nothing there is replaced.
    const QByteArray before = readText(app + "/corvanti.ini");
    // batch.mvd is removed so the second layout, run for port 9999, must write it again.
    // corvanti.ini is left in place and must come through unchanged. stderr must then name the
    // port the kept settings still use.
    QFile::remove(app + "/data/batch.mvd");
    shell = runScript("corvanti_layout_appdir \"$1\" \"$2\" 9999 \"$3\"", {staged, app, packer});
    QCOMPARE(shell.exitCode, 0);
    QCOMPARE(readText(app + "/corvanti.ini"), before);
    QVERIFY(readText(app + "/data/batch.mvd").contains("site=http://127.0.0.1:9999/batch/linkhub/"));
    QCOMPARE(shell.err, "Note: " + app + " was laid out for a demo web on " + demo +
                            "; its settings and demo databases still name it.\n");
  }

  // The update the demo web serves names the demo web on its own port.
  void demoUpdateNamesTheChosenPort() {
    QTemporaryDir build;
    // A minimal build tree: the two databases, packlist and makeupdate, at the paths the script
    // expects under the build directory.
    QVERIFY(QDir().mkpath(build.filePath("tools/update")) && QDir().mkpath(build.filePath("tools/packlist")));
    for (const QString name : {"data.mvc", "engines.mvc"})
      QVERIFY(QFile::copy(CORVANTI_BUILD "/tools/update/" + name, build.filePath("tools/update/" + name)));
    QVERIFY(QFile::copy(CORVANTI_BUILD "/tools/packlist/packlist", build.filePath("tools/packlist/packlist")));
    QVERIFY(QFile::copy(CORVANTI_BUILD "/tools/makeupdate", build.filePath("tools/makeupdate")));
    const Shell shell = runScript("corvanti_demo_update \"$1\" 18741", {build.path()});
    QCOMPARE(shell.exitCode, 0);
    // For a port other than the default, the script builds an archive under demoweb-<port>/ and
    // prints its path.
    QCOMPARE(shell.out, build.filePath("demoweb-18741/ultrane.mvc"));

    QTemporaryDir dir;
    QStringList sites, engines;
    QVERIFY(unpackUpdate(shell.out, dir.path(), sites, engines));
    QCOMPARE(sites.size(), 21);
    // The last site is the demo's 16th FFA Links page on port 18741, and no entry in either list
    // may still name 8741.
    QVERIFY(sites.last().startsWith("Demo FFA Links 16=http://127.0.0.1:18741/ffa/16/|"));
    QVERIFY(!sites.join("").contains("127.0.0.1:8741"));
    QCOMPARE(engines.size(), 6);
    QVERIFY(!engines.join("").contains("127.0.0.1:8741"));

    // On the default port the archive the build made is served as it is.
    QCOMPARE(runScript("corvanti_demo_update \"$1\" 8741", {build.path()}).out, build.filePath("tools/ultrane.mvc"));
  }

  void unknownPagesAreNotFound_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // The not-found cases are a page that does not exist, a number that is not a number, number 0,
    // a form action fetched by GET, a page kind under the wrong prefix, and bare engine and batch
    // paths.
    for (const char *p : {"/nothing", "/ffa/abc/", "/ffa/0/", "/ffa/1/add.cgi", "/ffa-links/1/",
                          "/ffa-pages/1/links.htm", "/engines/1/", "/batch/x"})
      QTest::newRow(p) << QByteArray("GET") << QString(p);
    QTest::newRow("post to a page") << QByteArray("POST") << "/ffa/1/";
    QTest::newRow("post to a GET form") << QByteArray("POST") << "/ffa-pages/1/add.cgi";
  }
  void unknownPagesAreNotFound() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    const Answer a = fetch(method, path);
    QCOMPARE(a.code, 404);
    QCOMPARE(a.reason, QString("Not Found"));
  }

  // The update archive built with the program is served as given, and
  // unpacks to databases the program loads, with the demo's new sites.
  void servesTheDatabaseUpdate() {
    // Before an update archive is set, its path answers 404.
    QCOMPARE(fetch("GET", "/morvane/ultrane.mvc").code, 404);
    QFile built(QStringLiteral(DEMO_UPDATE_ARCHIVE));
    QVERIFY(built.open(QIODevice::ReadOnly));
    site.setUpdateArchive(built.readAll());
    const Answer a = fetch("GET", "/morvane/ultrane.mvc");
    QCOMPARE(a.code, 200);
    // Only the size is compared; the unpacking below checks the contents.
    QCOMPARE(a.body.size(), built.size());

    QTemporaryDir dir;
    QFile archive(dir.filePath("ultrane.mvc"));
    // Written to disk because TRAR reads from an archive file name.
    QVERIFY(archive.open(QIODevice::WriteOnly) && archive.write(a.body) == a.body.size());
    archive.close();
    QStringList sites, engines;
    QVERIFY(unpackUpdate(archive.fileName(), dir.path(), sites, engines));
    QCOMPARE(sites.size(), 21);
    // The archive the build made names the default port, 8741.
    QVERIFY(sites.last().startsWith("Demo FFA Links 16=http://127.0.0.1:8741/ffa/16/|"));
    QCOMPARE(engines.size(), 6);
    QVERIFY(engines.last().startsWith("Demo Search Engine 06="));
  }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDemoWeb)
#include "test_demoweb.moc"
