// The fetch of a document for tag injection, against the local fake server.

#include <QSignalSpy>
#include <QTest>

#include "metatags/core/documentfetch.h"
#include "platform/errors.h"
#include "tests/support/fakeserver.h"

using fake::FakeServer;
using fake::Reply;

Q_DECLARE_METATYPE(fake::Reply)

namespace {

// The fetch with its status texts and its end recorded.
struct Watch {
  DocumentFetch fetch;
  QStringList statuses;
  QList<std::pair<QByteArray, QString>> ends;

  Watch() {
    QObject::connect(&fetch, &DocumentFetch::statusChanged, [this](const QString &s) { statuses << s; });
    QObject::connect(&fetch, &DocumentFetch::finished, [this](const QByteArray &body, const QString &status) {
      ends.append({body, status});
    });
  }
  bool waitForEnd(int count = 1) {
    return QTest::qWaitFor([&] { return ends.size() == count; }, 10000);
  }
};

}  // namespace

class TestDocumentFetch : public QObject {
  Q_OBJECT
 private slots:
  void pageArrivesInBlocks() {
    FakeServer server;
    QVERIFY(server.listen());
    Reply page = Reply::text(200, "OK", "<html><head></head>0123456789");
    page.chunks = {10, 10};
    page.chunkDelayMs = 30;
    server.route("GET", "/page.htm", page);

    Watch w;
    w.fetch.start(server.url("/page.htm"));
    QVERIFY(w.fetch.running());
    QVERIFY(w.waitForEnd());
    // Blocks sent apart may still arrive together; the count only grows.
    QCOMPARE(w.statuses.mid(0, 2), (QStringList{"Contacting....", "Connected"}));
    QCOMPARE(w.statuses.last(), QString("Downloading: 29 bites"));
    QVERIFY(w.statuses.size() > 3);
    qsizetype before = 0;
    for (const QString &s : w.statuses.mid(2)) {
      QVERIFY2(s.startsWith("Downloading: ") && s.endsWith(" bites"), qPrintable(s));
      const qsizetype n = s.section(' ', 1, 1).toLongLong();
      QVERIFY(n > before);
      before = n;
    }
    QCOMPARE(w.ends.first().first, QByteArray("<html><head></head>0123456789"));
    QCOMPARE(w.ends.first().second, QString("Done"));
    QVERIFY(!w.fetch.running());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, QByteArray("GET"));
  }

  // An error page is still a document, but the status says what it was.
  void errorPage() {
    FakeServer server;
    QVERIFY(server.listen());
    Watch w;
    server.route("GET", "/gone.htm", Reply::text(404, "Not Found", "<html><head></head>missing</html>"));
    w.fetch.start(server.url("/gone.htm"));
    QVERIFY(w.waitForEnd());
    QCOMPARE(w.ends.first().first, QByteArray("<html><head></head>missing</html>"));
    QCOMPARE(w.ends.first().second, QString("Failed : 404 Not Found"));
  }

  // The document behind redirects is the one fetched; a redirect loop
  // fails and says so.
  void redirects() {
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/old.htm", Reply::redirect("/new/page.htm", 301, "Moved Permanently"));
    server.route("GET", "/new/page.htm", Reply::text(200, "OK", "<html><head></head>moved here</html>"));
    server.route("GET", "/loop.htm", Reply::redirect("/loop.htm"));
    Watch w;
    w.fetch.start(server.url("/old.htm"));
    QVERIFY(w.waitForEnd());
    QCOMPARE(w.ends.first(), std::make_pair(QByteArray("<html><head></head>moved here</html>"), QString("Done")));
    QCOMPARE(w.statuses.mid(0, 2), (QStringList{"Contacting....", "Connected"}));
    w.fetch.start(server.url("/loop.htm"));
    QVERIFY(w.waitForEnd(2));
    QCOMPARE(w.ends.last(), std::make_pair(QByteArray(), QString("Failed : 0 Redirect loop")));
  }

  // A server that never answers, or stalls or trickles inside the
  // document, cannot hold the fetch: it ends at the idle time or the
  // deadline with what arrived.
  void stallingServers_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("body");
    Reply stalled = Reply::text(200, "OK", "<html><head>");
    stalled.sendLength = false;
    stalled.holdOpen = true;
    Reply trickle = Reply::text(200, "OK", QByteArray(500, 'x'));
    trickle.chunks = QList<qsizetype>(499, 1);
    trickle.chunkDelayMs = 20;
    QTest::newRow("silent") << Reply::stall() << QByteArray();
    QTest::newRow("stalls inside the document") << stalled << QByteArray("<html><head>");
    QTest::newRow("trickles") << trickle << QByteArray();
  }
  void stallingServers() {
    QFETCH(Reply, reply);
    QFETCH(QByteArray, body);
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/page.htm", reply);
    Watch w;
    w.fetch.Httpget->IdleTimeout = 200;
    w.fetch.Httpget->Deadline = 600;
    w.fetch.start(server.url("/page.htm"));
    QVERIFY(w.waitForEnd());
    QCOMPARE(w.ends.first().second, QString("Failed : 0 Connection timed out"));
    if (reply.chunks.isEmpty())
      QCOMPARE(w.ends.first().first, body);
    else
      QVERIFY(w.ends.first().first.size() > 0 && w.ends.first().first.size() < 500);
    QVERIFY(!w.fetch.running());
  }

  void refusedConnection() {
    Watch w;
    w.fetch.start(QStringLiteral("http://127.0.0.1:%1/").arg(fake::closedPort()));
    QVERIFY(w.waitForEnd());
    QCOMPARE(w.ends.first().first, QByteArray());
    QCOMPARE(w.ends.first().second, QString("Failed : 0 Connection refused"));
  }

  // A second start leaves the stalled fetch running; Abort ends it.
  void busyThenAbort() {
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/slow.htm", Reply::stall());
    Watch w;
    w.fetch.start(server.url("/slow.htm"));
    QVERIFY(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    QVERIFY_THROWS_EXCEPTION(EHttpBusy, w.fetch.start(server.url("/other.htm")));
    QVERIFY(w.fetch.running());
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(w.ends.isEmpty());

    w.fetch.abort();
    QVERIFY(w.waitForEnd());
    QCOMPARE(w.ends.first().second, QString("Failed : 404 Connection aborted on request"));
    QVERIFY(!w.fetch.running());
  }

  // A document beyond the cap is cut there, and the status says so; an
  // error page cut so still names the server's answer.
  void cappedDocument_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("status");
    QTest::newRow("200") << 200 << QByteArray("OK")
                         << QString("Document cut at %1 bytes").arg(DocumentFetch::MaxDocumentBytes);
    QTest::newRow("404") << 404 << QByteArray("Not Found") << "Failed : 404 Not Found";
  }
  void cappedDocument() {
    QFETCH(int, code);
    QFETCH(QByteArray, reason);
    QFETCH(QString, status);
    FakeServer server;
    QVERIFY(server.listen());
    const QByteArray big(DocumentFetch::MaxDocumentBytes + 4096, 'x');
    server.route("GET", "/big.htm", Reply::text(code, reason, big));
    Watch w;
    w.fetch.start(server.url("/big.htm"));
    QVERIFY(w.waitForEnd());
    QCOMPARE(w.ends.first().first.size(), DocumentFetch::MaxDocumentBytes);
    QCOMPARE(w.ends.first().second, status);
  }

  // Each fetch starts with an empty document.
  void secondFetchStartsAfresh() {
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/a.htm", Reply::text(200, "OK", "first"));
    server.route("GET", "/b.htm", Reply::text(200, "OK", "second"));
    Watch w;
    w.fetch.start(server.url("/a.htm"));
    QVERIFY(w.waitForEnd());
    w.fetch.start(server.url("/b.htm"));
    QVERIFY(w.waitForEnd(2));
    QCOMPARE(w.ends.at(1).first, QByteArray("second"));
  }

  // What a handler of the fetch raises is told, never thrown through the
  // client into the event loop.
  void anErrorInAHandlerIsTold() {
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/page.htm", Reply::text(200, "OK", "<html></html>"));
    Watch w;
    QStringList errors;
    QObject::connect(&w.fetch, &DocumentFetch::errorRaised, [&](const QString &text) { errors << text; });
    QObject::connect(&w.fetch, &DocumentFetch::finished, [] { throw AppError("The document went wrong"); });
    w.fetch.start(server.url("/page.htm"));
    QVERIFY(w.waitForEnd());
    QCOMPARE(errors, QStringList{"The document went wrong"});
    QVERIFY(!w.fetch.running());
  }
};

QTEST_GUILESS_MAIN(TestDocumentFetch)
#include "test_documentfetch.moc"
