#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "demosite.h"
#include "fakeserver.h"
#include "httpcli.h"
#include "packedlist.h"
#include "trar.h"

// The demo web as the program meets it: through THttpCli, with form bodies as
// the submission engine builds them.
class TestDemoWeb : public QObject {
  Q_OBJECT
  fake::FakeServer server;
  DemoSite site;

  struct Answer {
    int code = 0;
    QString reason;
    QString location;
    QByteArray body;
  };

  Answer fetch(const QByteArray &method, const QString &path, const QByteArray &form = {}) {
    THttpCli client;
    Answer a;
    QBuffer body(&a.body);
    body.open(QIODevice::WriteOnly);
    QByteArray sent = form;
    QBuffer post(&sent);
    post.open(QIODevice::ReadOnly);
    client.URL = server.url(path);
    client.BodyStream = &body;
    client.PostStream = &post;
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
    server.setFallback([this](const fake::Request &r) { return site.handle(r); });
    QVERIFY(server.listen());
  }

  void pagesCarryTheirForms_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("contains");
    QTest::newRow("ffa") << "/ffa/7/"
                         << QStringList{"<title>Demo FFA page 7</title>", "method=\"POST\" action=\"/ffa/7/add.cgi\"",
                                        "name=\"name\"", "name=\"email\"", "name=\"url\"", "name=\"title\"",
                                        "<select name=\"catagory\">", "No links yet."};
    QTest::newRow("classifieds") << "/classifieds/12/"
                                 << QStringList{"method=\"POST\" action=\"/classifieds/12/post.cgi\"", "name=\"name\"",
                                                "name=\"email\"", "name=\"url\"", "name=\"title\"",
                                                "name=\"description\"", "name=\"phone\"", "<select name=\"section\">"};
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
    QTest::newRow("ffa") << QByteArray("POST") << "/ffa/3/add.cgi"
                         << QByteArray("&title=My+%3Csite%3E&url=http%3A%2F%2Fmy.example%2F&catagory=Travel"
                                       "&name=Ann&email=ann%40my.example")
                         << 302 << "/ffa/3/" << "/ffa/3/"
                         << "<a href=\"http://my.example/\">My &lt;site&gt;</a> (Travel) from Ann";
    QTest::newRow("classifieds") << QByteArray("POST") << "/classifieds/5/post.cgi"
                                 << QByteArray("&title=Bike&url=http%3A%2F%2Fb.example%2F&name=Bo&email=b%40b.example"
                                               "&description=Red+bike&phone=555&section=For+Sale")
                                 << 302 << "/classifieds/5/" << "/classifieds/5/"
                                 << "<b>For Sale</b>: <a href=\"http://b.example/\">Bike</a> Red bike (Bo, 555)";
    QTest::newRow("engine") << QByteArray("GET") << "/engines/2/add?&url=http%3A%2F%2Fe.example%2F&email=e%40e.example"
                            << QByteArray() << 200 << "" << "/engines/2/addurl.html" << "<p>http://e.example/</p>";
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
    QCOMPARE(sent.reason, code == 302 ? QString("Found") : QString("OK"));
    QCOMPARE(sent.location, location);
    QVERIFY(fetch("GET", page).body.contains(shown.toLatin1()));
    // Other numbers keep their own lists.
    QVERIFY(!fetch("GET", QString(page).replace(QRegularExpression("/\\d+/"), "/99/")).body.contains(shown.toLatin1()));
  }

  void batchPagesRedirect() {
    QCOMPARE(fetch("GET", "/batch/alpha/page1.html").code, 302);
    QCOMPARE(fetch("POST", "/batch/alpha/page2.html", "&url=x").code, 302);
    QVERIFY(fetch("GET", "/").body.contains("<a href=\"/batch/alpha/page2.html\">"));
  }

  void indexListsFirstAndVisitedPages() {
    fetch("GET", "/ffa/42/");
    const QByteArray index = fetch("GET", "/").body;
    for (const char *link : {"/ffa/1/", "/ffa/3/", "/ffa/42/", "/classifieds/2/", "/engines/3/addurl.html"})
      QVERIFY2(index.contains(QByteArray("href=\"") + link + "\""), link);
    QVERIFY(!index.contains("/ffa/41/"));
  }

  void unknownPagesAreNotFound_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    for (const char *p : {"/nothing", "/ffa/abc/", "/ffa/0/", "/ffa/1/add.cgi", "/engines/1/", "/batch/x"})
      QTest::newRow(p) << QByteArray("GET") << QString(p);
    QTest::newRow("post to a page") << QByteArray("POST") << "/ffa/1/";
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
    QCOMPARE(fetch("GET", "/morvane/ultrane.mvc").code, 404);
    QFile built(QStringLiteral(DEMO_UPDATE_ARCHIVE));
    QVERIFY(built.open(QIODevice::ReadOnly));
    site.setUpdateArchive(built.readAll());
    const Answer a = fetch("GET", "/morvane/ultrane.mvc");
    QCOMPARE(a.code, 200);
    QCOMPARE(a.body.size(), built.size());

    QTemporaryDir dir;
    QFile archive(dir.filePath("ultrane.mvc"));
    QVERIFY(archive.open(QIODevice::WriteOnly) && archive.write(a.body) == a.body.size());
    archive.close();
    TRAR rar;
    rar.ArchiveName = archive.fileName();
    rar.TargetDir = dir.path();
    QVERIFY(rar.Test() && rar.Extract());
    QStringList sites, engines;
    LoadPackedList(dir.filePath("data/data.mvc"), sites, packedlist::StartKey);
    LoadPackedList(dir.filePath("data/engines.mvc"), engines, packedlist::StartKey);
    QCOMPARE(sites.size(), 21);
    QVERIFY(sites.last().startsWith("Demo FFA Links 16=http://127.0.0.1:8741/ffa/16/|"));
    QCOMPARE(engines.size(), 6);
    QVERIFY(engines.last().startsWith("Demo Search Engine 06="));
  }
};

QTEST_MAIN(TestDemoWeb)
#include "test_demoweb.moc"
