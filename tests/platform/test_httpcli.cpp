/*
 * Tests THttpCli against a local FakeServer that init creates fresh for each test and cleanup
 * drops, so routes and recorded requests never carry over. Most tests drive a client through
 * Probe, which hooks every callback, logs each one as a text line and collects body bytes. The
 * tests then compare the folded event order, the client's status, text and byte count with what
 * the fake server recorded receiving. Each data-driven test has a _data twin whose rows QFETCH
 * reads back. Blocking FetchGet and FetchPost calls are checked by catching EHttpException or
 * ESocketException, and started requests by waiting for the request-done counter to rise.
 */
#include <QBuffer>
#include <QDir>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <memory>

#include "platform/httpcli.h"
#include "platform/text.h"
#include "tests/support/fakeserver.h"

using fake::FakeServer;
using fake::Reply;

// A path of the fake server and its answer.
struct Route {
  // Matched by the fake server as given; redirects() registers it for every method with "*".
  QByteArray path;
  fake::Reply reply;
};

// Lets QTest::addColumn and QFETCH carry these types in data rows: THttpError in the error
// columns, Reply in bodyEnds and timeOuts, and QList<Route> in redirects.
Q_DECLARE_METATYPE(THttpError)
Q_DECLARE_METATYPE(fake::Reply)
Q_DECLARE_METATYPE(QList<Route>)

namespace {

// A client whose every event is recorded as a line of text.
struct Probe {
  // Owned by the probe and hooked in the constructor, so no event of any request on it goes
  // unrecorded.
  THttpCli client;
  // One line per callback: the event name, then for command, header and data a space and its
  // detail; names() and the hook read only the first word.
  QStringList events;
  // Counts request-done events and is never reset, so get() and the QTRY waits compare it against
  // earlier values.
  int done = 0;
  // Error and request type from the most recent request-done.
  THttpError error = THttpError::None;
  THttpRequest rqType = THttpRequest::Get;
  // Every OnDocData buffer appended in order; only the tests clear it.
  QByteArray data;
  // Extra work inside an event, keyed by the event's name.
  std::function<void(THttpCli *, const QString &)> hook;

  // Hooks the owned client at once, so the lambdas' captured this lives exactly as long as the
  // client they are set on.
  Probe() { attach(client); }

  // Starts a GET and waits for its request-done, which must come from the
  // event loop, not from inside the start.
  bool get(const QString &url) {
    // Snapshot taken before the start, so a request-done fired synchronously inside StartGet is
    // caught: done would already differ and get() returns false.
    const int before = done;
    client.URL = url;
    client.StartGet();
    // False if done moved during StartGet, or if it does not rise by exactly one within 10 s.
    // Example: done 0, StartGet returns with done still 0, then the loop runs until done is 1.
    return done == before && QTest::qWaitFor([&] { return done == before + 1; }, 10000);
  }

  void attach(THttpCli &c) {
    // A request can announce several command lines, one per line of its head; names() folds them
    // into one.
    c.OnCommand = [this](THttpCli *s, const QString &line) { note(s, "command " + line); };
    c.OnHeaderBegin = [this](THttpCli *s) { note(s, "headerBegin"); };
    // The header text is read from LastResponse at the moment of the event, so it is the line just
    // parsed.
    c.OnHeaderData = [this](THttpCli *s) { note(s, "header " + s->LastResponse()); };
    c.OnHeaderEnd = [this](THttpCli *s) { note(s, "headerEnd"); };
    c.OnDocBegin = [this](THttpCli *s) { note(s, "docBegin"); };
    // Bytes are appended before note runs the hook, so a cancel made from the hook on a data event
    // still leaves this buffer in data, matching ReceivedBytes.
    c.OnDocData = [this](THttpCli *s, const char *buffer, qsizetype len) {
      data.append(buffer, len);
      note(s, "data " + QString::number(len));
    };
    // The count rises before the hook runs, so a hook may check done to tell whether request-done
    // has already arrived.
    c.OnRequestDone = [this](THttpCli *s, THttpRequest type, THttpError e) {
      ++done;
      error = e;
      rqType = type;
      note(s, "done");
    };
  }
  void note(THttpCli *s, const QString &event) {
    events << event;
    // The hook gets only the name, e.g. "data" for "data 100", and runs after the event is logged.
    if (hook) hook(s, event.section(u' ', 0, 0));
  }
  // Event names without their details, in order, runs of command, header
  // and data events folded.
  QStringList names() const {
    QStringList out;
    for (const QString &e : events) {
      const QString name = e.section(u' ', 0, 0);
      // Only repeats of command, header or data are folded. Example: command, command,
      // headerBegin, header, header, headerEnd, docBegin, data, data, done becomes command,
      // headerBegin, header, headerEnd, docBegin, data, done; two dones in a row stay two.
      if (out.isEmpty() || out.last() != name || (name != "command" && name != "header" && name != "data")) out << name;
    }
    return out;
  }
};

// Longer than a DNS name may be (255), so the resolver fails it at once
// without sending anything over the network.
QString overlongHost() {
  // Four labels of 63 letters, the most one label may hold, joined by three dots make 255
  // characters; ".invalid" brings the name to 263.
  const QString label(63, u'a');
  return QStringList{label, label, label, label}.join(u'.') + ".invalid";
}

// Threads of this process, or -1 where the system does not list them.
int threadCount() {
  // Each thread has its own directory under /proc/self/task on systems that provide it.
  const QDir tasks(QStringLiteral("/proc/self/task"));
  return tasks.exists() ? int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()) : -1;
}

// Listening on port 0 makes the system pick a free local port; closing the listener right away
// leaves that port with no one listening, so a connection to it is refused.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

// Status and message of the EHttpException that a blocking fetch raises;
// status -1 when it returns.
QPair<int, QString> httpException(const std::function<void()> &fetch) {
  // Only EHttpException is caught here; any other exception passes through to the test.
  try {
    fetch();
  } catch (const EHttpException &e) {
    return {e.status(), e.message()};
  }
  // Reached when the fetch returns normally, giving a pair no HTTP answer can produce.
  return {-1, QString()};
}

}  // namespace

// Qt Test runs each private slot as a test case, with init before and cleanup after every one of
// them.
class TestHttpCli : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeServer> server;

 private slots:
  void init() {
    server = std::make_unique<FakeServer>();
    // A server that cannot listen fails the test before any client runs.
    QVERIFY(server->listen());
  }
  void cleanup() { server.reset(); }

  // Each row pairs a raw status line, sent in place of the fake server's own, with the code and
  // reason text the client must report.
  void statusAndReasonComeThrough_data() {
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << QByteArray("HTTP/1.0 200 OK") << 200 << "OK";
    QTest::newRow("redirect") << QByteArray("HTTP/1.0 302 Found") << 302 << "Found";
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found") << 404 << "Not Found";
    QTest::newRow("own phrase") << QByteArray("HTTP/1.0 200 Thanks  for adding") << 200 << "Thanks  for adding";
    // A phrase that is empty after the space and one that is missing with its space both yield an
    // empty text.
    QTest::newRow("empty phrase") << QByteArray("HTTP/1.0 200 ") << 200 << "";
    QTest::newRow("no phrase at all") << QByteArray("HTTP/1.0 200") << 200 << "";
    QTest::newRow("server error") << QByteArray("HTTP/1.0 500 Internal Error") << 500 << "Internal Error";
    // The expected text goes through the same text::fromBytes conversion as the raw bytes, so the
    // row checks that non-ASCII bytes in the phrase are not mangled.
    QTest::newRow("8-bit phrase") << QByteArray("HTTP/1.0 200 Caf\xe9 cr\xe8me \x80") << 200
                                  << text::fromBytes("Caf\xe9 cr\xe8me \x80");
    // A bare CR or other control would start a forged line in the log.
    QTest::newRow("controls in the phrase")
        << QByteArray("HTTP/1.0 200 OK\r9999. Submission Finished  Result = OK\x01\t\x8d\x7f.") << 200
        << "OK 9999. Submission Finished  Result = OK    .";
  }
  void statusAndReasonComeThrough() {
    QFETCH(QByteArray, statusLine);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The status and reason given here are overwritten by the row's raw status line below.
    Reply reply = Reply::text(200, "", "<html>answer</html>");
    reply.statusLine = statusLine;
    // A Location header, even on the 302 row, must only be reported as a header, since this client
    // has MaxRedirects as constructed.
    reply.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
    server->route("GET", "/page", reply);

    Probe rec;
    THttpCli &client = rec.client;
    QVERIFY(rec.get(server->url("/page")));

    QCOMPARE(client.ResponseCode(), code);
    QCOMPARE(client.ResponseText(), text);
    QCOMPARE(rec.error, THttpError::None);
    QCOMPARE(rec.data, QByteArray("<html>answer</html>"));
    // "<html>answer</html>" is 6 + 6 + 7 = 19 bytes, so ReceivedBytes counts body bytes only.
    QCOMPARE(client.ReceivedBytes(), 19);
    QCOMPARE(rec.names(), (QStringList{"command", "headerBegin", "header", "headerEnd", "docBegin", "data", "done"}));
    // The first announced line is the request line, and it uses HTTP/1.0.
    QCOMPARE(rec.events.first(), QString("command GET /page HTTP/1.0"));
    QVERIFY(rec.events.contains("header Location: /elsewhere"));
    QCOMPARE(server->requests().size(), 1);  // the Location was not followed
  }

  // Rows vary the method, the Reference and NoCache to show which optional request headers appear.
  void requestHeaders_data() {
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("noCache");
    QTest::newRow("get with referer and no-cache") << false << "http://site.example/form.html" << true;
    QTest::newRow("plain get") << false << "" << false;
    QTest::newRow("post") << true << "http://site.example/" << false;
  }
  void requestHeaders() {
    QFETCH(bool, post);
    QFETCH(QString, reference);
    QFETCH(bool, noCache);
    // "*" answers any method, so the GET and POST rows share one route.
    server->route("*", "/form", Reply::text(200, "OK", "x"));
    Probe rec;
    THttpCli &client = rec.client;
    client.URL = server->url("/form");
    client.Reference = reference;
    client.NoCache = noCache;
    post ? client.StartPost() : client.StartGet();
    // StartGet and StartPost return before the answer arrives, so the test waits for the
    // request-done.
    QTRY_COMPARE(rec.done, 1);
    QCOMPARE(rec.rqType, post ? THttpRequest::Post : THttpRequest::Get);

    QCOMPARE(server->requests().size(), 1);
    const fake::Request &r = server->requests().first();
    QCOMPARE(r.method, post ? QByteArray("POST") : QByteArray("GET"));
    QCOMPARE(r.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible)"));
    QCOMPARE(r.header("Accept"), QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"));
    QCOMPARE(r.header("Accept-Encoding"), QByteArray("identity"));
    // For the plain row the test expects Referer to be absent and header() to give an empty array
    // for it.
    QCOMPARE(r.hasHeader("Referer"), !reference.isEmpty());
    QCOMPARE(r.header("Referer"), reference.toLatin1());
    QCOMPARE(r.hasHeader("Pragma"), noCache);
    if (noCache) QCOMPARE(r.header("Pragma"), QByteArray("no-cache"));
    // Content-Type is sent only with a POST; GET rows must carry none.
    QCOMPARE(r.hasHeader("Content-Type"), post);
    if (post) QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  }

  // The server gets the URL's bytes as typed (no dot segments removed, no
  // escapes decoded) and exactly the head that OnCommand announced.
  void requestGoesOutAsAnnounced_data() {
    QTest::addColumn<bool>("post");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("get, dot segments") << false << QByteArray("/a/../b/./add.cgi?x=1");
    QTest::newRow("get, escapes of plain letters") << false << QByteArray("/%7euser/%41dd?v=%41%7e");
    QTest::newRow("post with a query") << true << QByteArray("/cgi-bin/../add.cgi?site=%41&r=/x");
  }
  void requestGoesOutAsAnnounced() {
    QFETCH(bool, post);
    QFETCH(QByteArray, target);
    server->setFallback([](const fake::Request &) { return Reply::redirect("/"); });
    QByteArray body = "name=a+b";
    QBuffer stream(&body);
    stream.open(QIODevice::ReadOnly);
    Probe rec;
    THttpCli &client = rec.client;
    client.URL = server->url(QString::fromLatin1(target));
    client.Reference = "http://site.example/";
    client.NoCache = true;
    // A body stream is attached even for GET rows, so those rows cover a GET that has one set.
    client.PostStream = &stream;
    post ? client.StartPost() : client.StartGet();
    QTRY_COMPARE(rec.done, 1);
    QCOMPARE(client.ResponseCode(), 302);

    QCOMPARE(server->requests().size(), 1);
    const fake::Request &r = server->requests().first();
    QCOMPARE(r.target, target);
    // Rebuilds the request line and every header line, in order, from what the server parsed, for
    // comparison with the OnCommand lines.
    QStringList sent{QString::fromLatin1(r.method + ' ' + r.target + " HTTP/1.0")};
    for (const auto &h : r.headers) sent << QString::fromLatin1(h.first + ": " + h.second);
    QStringList announced;
    for (const QString &e : rec.events)
      if (e.startsWith("command ")) announced << e.mid(8);
    QCOMPARE(announced, sent);
  }

  // A proxy set for the application or in the environment is not used.
  void noProxy_data() {
    QTest::addColumn<bool>("fromEnvironment");
    QTest::newRow("application proxy") << false;
    QTest::newRow("http_proxy") << true;
  }
  void noProxy() {
    QFETCH(bool, fromEnvironment);
    // A second fake server plays the proxy; any request that reaches it is answered "proxy", so a
    // misrouted fetch shows up in the body.
    FakeServer proxy;
    QVERIFY(proxy.listen());
    proxy.setFallback([](const fake::Request &) { return Reply::text(200, "Via Proxy", "proxy"); });
    server->route("GET", "/page", Reply::text(200, "OK", "direct"));
    // Saved so the application proxy can be restored for the tests that follow.
    const QNetworkProxy oldProxy = QNetworkProxy::applicationProxy();
    const QByteArray proxyUrl = proxy.url().toLatin1();
    if (fromEnvironment) {
      qputenv("http_proxy", proxyUrl);
      qputenv("HTTP_PROXY", proxyUrl);
      // Makes Qt's proxy factory read the system settings, which include the http_proxy variables
      // set just above.
      QNetworkProxyFactory::setUseSystemConfiguration(true);
    } else {
      QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()));
    }
    Probe rec;
    // The result is kept and checked only after the proxy settings are undone, because a failing
    // QVERIFY returns at once and would leave the proxy in place.
    const bool done = rec.get(server->url("/page"));
    QNetworkProxy::setApplicationProxy(oldProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    QVERIFY(done);
    QCOMPARE(rec.data, QByteArray("direct"));
    QCOMPARE(server->requests().size(), 1);
    // The proxy must have seen nothing, not merely have had its answer ignored.
    QCOMPARE(proxy.requests().size(), 0);
  }

  void postBodyArrivesByteExact() {
    server->route("POST", "/add.cgi", Reply::redirect("/"));
    QByteArray body = "skipped&name=a+b&url=http%3A%2F%2Fx.example%2F&raw= |\xe9\xff";
    // Adds every byte value from 0 to 255, NUL included, to catch any text handling of the body.
    for (int b = 0; b < 256; ++b) body.append(char(b));
    QBuffer stream(&body);
    stream.open(QIODevice::ReadOnly);
    stream.seek(7);  // the body runs from the stream's position

    Probe rec;
    THttpCli &client = rec.client;
    client.URL = server->url("/add.cgi");
    client.PostStream = &stream;
    client.StartPost();
    QTRY_COMPARE(rec.done, 1);
    QCOMPARE(client.ResponseCode(), 302);
    // "skipped" is 7 bytes, so the server must get the body from position 7 onward.
    QCOMPARE(server->requests().first().body, body.mid(7));
  }

  void getUrlKeepsItsBytes() {
    server->route("GET", "/engines/1/add", Reply::text(200, "OK", "thanks"));
    Probe rec;
    // The query holds a raw space and a raw non-ASCII byte next to escapes and a plus sign.
    QVERIFY(rec.get(text::fromBytes(server->url("/engines/1/add").toLatin1() +
                                    "?&url=http%3A%2F%2Fa.example%2F&t=a+b&s=two words&e=caf\xe9")));
    // Only the space and the raw byte become escapes (%20 and %E9); the escapes and plus sign
    // already present pass through as typed.
    QCOMPARE(server->requests().first().target,
             QByteArray("/engines/1/add?&url=http%3A%2F%2Fa.example%2F&t=a+b&s=two%20words&e=caf%E9"));
  }

  // Where a body ends: at the close, at its length (the server may keep the
  // connection open), at the last chunk; an interim 100 answer is passed over.
  void bodyEnds_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("body");
    // No Content-Length and the body written in pieces, so only the server closing the connection
    // marks the end of its 300 bytes.
    Reply old = Reply::text(200, "OK", QByteArray(300, 'o'));
    old.sendLength = false;
    old.chunks = {100};
    old.chunkDelayMs = 10;
    QTest::newRow("no length: up to the close") << old << QByteArray(300, 'o');
    Reply open = Reply::text(200, "OK", "helloLATE");
    open.sendLength = false;
    // The length header is added by hand because sendLength is off: it announces 5 of the 9 body
    // bytes.
    open.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("5")));
    open.chunks = {5};
    // After the first 5 bytes the server waits far longer than get()'s 10-second limit, so the row
    // passes only if the client ends at the announced length.
    open.chunkDelayMs = 60000;
    QTest::newRow("length reached, connection left open") << open << QByteArray("hello");
    // Hex sizes 5 and 6 give "hello" and " world", 11 bytes in all; the chunk extension and the
    // trailer line must not reach the data.
    Reply chunked = Reply::text(200, "OK", "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n");
    chunked.sendLength = false;
    chunked.headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
    // Writes of 3, 7, 1 and 9 bytes split the size lines and chunk data across reads.
    chunked.chunks = {3, 7, 1, 9};
    chunked.chunkDelayMs = 5;
    QTest::newRow("chunked") << chunked << QByteArray("hello world");
    Reply interim = Reply::text(200, "OK", "after");
    interim.statusLine = "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.0 200 OK";
    QTest::newRow("interim answer") << interim << QByteArray("after");
  }
  void bodyEnds() {
    QFETCH(Reply, reply);
    QFETCH(QByteArray, body);
    server->route("GET", "/doc", reply);
    Probe rec;
    THttpCli &client = rec.client;
    QVERIFY(rec.get(server->url("/doc")));
    QCOMPARE(rec.error, THttpError::None);
    QCOMPARE(client.ResponseCode(), 200);
    QCOMPARE(client.ResponseText(), QString("OK"));
    QCOMPARE(rec.data, body);
    // The count is of decoded body bytes: 11 for the chunked row, not the length of the encoding.
    QCOMPARE(client.ReceivedBytes(), body.size());
    QCOMPARE(rec.names(), (QStringList{"command", "headerBegin", "header", "headerEnd", "docBegin", "data", "done"}));
    QVERIFY(!rec.events.contains("header X-Interim: 1"));
  }

  void schemeLessUrlIsFetchedAsHttp() {
    server->route("GET", "/page", Reply::text(200, "OK", "plain"));
    Probe rec;
    THttpCli &client = rec.client;
    // The address has no scheme at all, only host, port and path.
    QVERIFY(rec.get(QStringLiteral("127.0.0.1:%1/page").arg(server->port())));
    QCOMPARE(client.ResponseCode(), 200);
    QCOMPARE(rec.data, QByteArray("plain"));
  }

  // https goes over TLS and trusts only what the system trusts.
  void https_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("untrusted certificate") << false;
    QTest::newRow("trusted certificate") << true;
  }
  void https() {
    QFETCH(bool, trusted);
    // Without a TLS backend in Qt the case cannot run and is skipped, not failed.
    if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
    QFile certFile(TLS_DATA_DIR "/cert.pem");
    QFile keyFile(TLS_DATA_DIR "/key.pem");
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile);
    QSslConfiguration serverConf = QSslConfiguration::defaultConfiguration();
    serverConf.setLocalCertificate(cert);
    // The test key is an elliptic-curve key.
    serverConf.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    QSslServer tls;
    tls.setSslConfiguration(serverConf);
    QByteArray head;
    // One handler per accepted connection; it reads until the blank line ending the request head,
    // then writes a fixed 6-byte answer and closes. head is shared by reference, so it holds
    // whatever arrived over the TLS link.
    connect(&tls, &QSslServer::pendingConnectionAvailable, this, [&] {
      QTcpSocket *s = tls.nextPendingConnection();
      connect(s, &QTcpSocket::readyRead, s, [&head, s] {
        head += s->readAll();
        if (!head.contains("\r\n\r\n")) return;
        s->write("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecure");
        s->disconnectFromHost();
      });
    });
    QVERIFY(tls.listen(QHostAddress::LocalHost));

    // The default configuration is process-wide, so it is saved for restoring after the request.
    const QSslConfiguration oldConf = QSslConfiguration::defaultConfiguration();
    if (trusted) {
      QSslConfiguration conf = oldConf;
      // Trust comes from adding the test certificate as a CA to the default configuration; the
      // untrusted row leaves it out.
      conf.addCaCertificate(cert);
      QSslConfiguration::setDefaultConfiguration(conf);
    }
    Probe rec;
    const bool done = rec.get(QStringLiteral("https://127.0.0.1:%1/page").arg(tls.serverPort()));
    // Restored before any check, for the same reason as in noProxy.
    QSslConfiguration::setDefaultConfiguration(oldConf);
    QVERIFY(done);
    if (trusted) {
      QCOMPARE(rec.error, THttpError::None);
      QCOMPARE(rec.client.ResponseCode(), 200);
      QCOMPARE(rec.data, QByteArray("secure"));
      // The request went over TLS with a Host header that carries the port.
      QVERIFY(head.startsWith("GET /page HTTP/1.0\r\nHost: 127.0.0.1:"));
    } else {
      QCOMPARE(rec.error, THttpError::TlsFailed);
      QCOMPARE(rec.client.ResponseText(), QString("SSL handshake failed"));
      // A failed handshake means no byte of the request was sent.
      QVERIFY(head.isEmpty());
    }
  }

  // Failures without an answer: one posted request-done with the error, status
  // 0 and a fixed text; the blocking fetch raises ESocketException.
  void failuresWithoutAnswer_data() {
    QTest::addColumn<QString>("path");  // on the fake server; "url:" + a whole URL
    QTest::addColumn<THttpError>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bodyBytes");
    // The port is taken when the rows are built, so the refused row's URL is fixed at that point.
    const QString refused = QStringLiteral("url:http://127.0.0.1:%1/").arg(closedPort());
    QTest::newRow("refused") << refused << THttpError::ConnectionRefused << "Connection refused" << 0;
    QTest::newRow("unknown host") << "url:http://" + overlongHost() + "/" << THttpError::HostNotFound
                                  << "Host not found" << 0;
    QTest::newRow("ftp") << "url:ftp://127.0.0.1/file" << THttpError::UnsupportedProtocol << "Unsupported protocol"
                         << 0;
    QTest::newRow("mailto") << "url:mailto:someone@example.com" << THttpError::UnsupportedProtocol
                            << "Unsupported protocol" << 0;
    QTest::newRow("javascript") << "url:javascript:void(0)" << THttpError::UnsupportedProtocol << "Unsupported protocol"
                                << 0;
    // Three slashes leave the authority empty, so the URL has no host.
    QTest::newRow("no host") << "url:http:///path" << THttpError::BadUrl << "Invalid URL" << 0;
    // Stripping "url:" leaves an empty URL.
    QTest::newRow("empty") << "url:" << THttpError::BadUrl << "Invalid URL" << 0;
    QTest::newRow("closed without answer")
        << "/close" << THttpError::ConnectionClosed << "Connection closed by server" << 0;
    // 50 of the 200 announced bytes arrive before the close, so 50 are counted.
    QTest::newRow("closed inside the body")
        << "/cut" << THttpError::ConnectionClosed << "Connection closed by server" << 50;
    // A body that ends at the close is cut short by a reset.
    QTest::newRow("reset inside a body without length")
        << "/resetbody" << THttpError::ConnectionReset << "Connection reset by server" << 50;
    QTest::newRow("reset without answer")
        << "/reset" << THttpError::ConnectionReset << "Connection reset by server" << 0;
    QTest::newRow("no status line") << "/garbage" << THttpError::InvalidResponse << "Invalid response from server" << 0;
    // "hello" arrives (5 bytes); then "zz" stands where a hex chunk size must be.
    QTest::newRow("broken chunk") << "/badchunk" << THttpError::InvalidResponse << "Invalid response from server" << 5;
    // One header line of 70000 filler bytes makes a head that never ends within what the client
    // reads of it.
    QTest::newRow("endless head") << "/hugehead" << THttpError::InvalidResponse << "Invalid response from server" << 0;
    // 3000 trailer lines of about 57 bytes each come to some 170000 bytes after the last chunk.
    QTest::newRow("endless trailers") << "/trailers" << THttpError::InvalidResponse << "Invalid response from server"
                                      << 5;
    // About 34000 bytes of trailers from 600 lines plus a 40000-byte head filler: each part is
    // below the 70000 bytes that fail alone, but together they come to some 74000.
    QTest::newRow("head and trailers over the cap together")
        << "/headtrailers" << THttpError::InvalidResponse << "Invalid response from server" << 5;
  }
  void failuresWithoutAnswer() {
    QFETCH(QString, path);
    QFETCH(THttpError, error);
    QFETCH(QString, text);
    QFETCH(int, bodyBytes);
    server->route("GET", "/close", Reply::close());
    Reply cut = Reply::text(200, "OK", QByteArray(200, 'x'));
    cut.closeAfter = 50;
    server->route("GET", "/cut", cut);
    Reply resetBody = Reply::text(200, "OK", QByteArray(50, 'x'));
    resetBody.sendLength = false;
    resetBody.reset = true;
    server->route("GET", "/resetbody", resetBody);
    Reply reset = Reply::close();
    reset.reset = true;
    server->route("GET", "/reset", reset);
    Reply garbage;
    garbage.statusLine = "SSH-2.0-OpenSSH_9.2";
    server->route("GET", "/garbage", garbage);
    Reply badChunk = Reply::text(200, "OK", "5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n");
    badChunk.sendLength = false;
    badChunk.headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
    server->route("GET", "/badchunk", badChunk);
    Reply hugeHead = Reply::text(200, "OK", "x");
    hugeHead.headers.append(qMakePair(QByteArray("X-Filler"), QByteArray(70000, 'f')));
    server->route("GET", "/hugehead", hugeHead);
    // Trailer lines each short, no end to them before the connection closes.
    const auto trailers = [](int lines, qsizetype headFiller) {
      QByteArray body = "5\r\nhello\r\n0\r\n";
      for (int i = 0; i < lines; ++i)
        body += "X-Trailer-" + QByteArray::number(i) + ": " + QByteArray(40, 't') + "\r\n";
      Reply r = Reply::text(200, "OK", body);
      r.sendLength = false;
      r.headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
      if (headFiller > 0) r.headers.append(qMakePair(QByteArray("X-Filler"), QByteArray(headFiller, 'f')));
      return r;
    };
    server->route("GET", "/trailers", trailers(3000, 0));
    server->route("GET", "/headtrailers", trailers(600, 40000));
    // Rows starting "url:" give a whole URL; others are paths on the fake server.
    const QString url = path.startsWith("url:") ? path.mid(4) : server->url(path);

    Probe rec;
    THttpCli &client = rec.client;
    QVERIFY(rec.get(url));
    QCOMPARE(rec.error, error);
    QCOMPARE(client.RequestError(), error);
    // Code 0 marks that no answer was accepted, even on rows where body bytes arrived.
    QCOMPARE(client.ResponseCode(), 0);
    QCOMPARE(client.ResponseText(), text);
    QCOMPARE(client.ReceivedBytes(), bodyBytes);
    // The failed request has ended, so the same client may start again, as the FetchGet below
    // does.
    QVERIFY(!client.Busy());

    try {
      // The same URL fetched again, now blocking, fails the same way and raises ESocketException
      // instead of reporting only through request-done.
      client.FetchGet();
      QFAIL("FetchGet returned");
    } catch (const ESocketException &e) {
      QCOMPARE(e.error(), error);
      QCOMPARE(e.message(), text);
    }
    // The blocking fetch also delivers a request-done, making two in all.
    QCOMPARE(rec.done, 2);
  }

  void cancelInsideHandler_data() {
    QTest::addColumn<QString>("at");
    QTest::addColumn<QStringList>("events");
    // Cancelling at headerEnd means no docBegin and no data follow; only the request-done does.
    QTest::newRow("header end") << "headerEnd" << QStringList{"command", "headerBegin", "header", "headerEnd", "done"};
    QTest::newRow("first data") << "data" << QStringList{"command",  "headerBegin", "header", "headerEnd",
                                                         "docBegin", "data",        "done"};
  }
  void cancelInsideHandler() {
    QFETCH(QString, at);
    QFETCH(QStringList, events);
    // 1000 bytes written in 100-byte pieces 20 ms apart leave time to cancel partway.
    Reply slow = Reply::text(200, "OK", QByteArray(1000, 'x'));
    slow.chunks = {100, 100, 100, 100, 100};
    slow.chunkDelayMs = 20;
    server->route("GET", "/slow", slow);
    server->route("GET", "/ok", Reply::text(200, "OK", "second"));

    Probe rec;
    THttpCli &client = rec.client;
    int seenCode = 0;
    qint64 bytesAtCancel = -1;
    bool doneInsideCancel = true;
    rec.hook = [&](THttpCli *c, const QString &event) {
      // The hook stays set for the second request, so it acts only on the named event of the /slow
      // request.
      if (event != at || c->URL != server->url("/slow")) return;
      seenCode = c->ResponseCode();
      bytesAtCancel = c->ReceivedBytes();
      c->CancelRequest();
      // Request-done must not arrive from within CancelRequest; it comes later from the event
      // loop.
      doneInsideCancel = rec.done != 0;
      c->CancelRequest();  // the request has ended: nothing more
      // Until its request-done is delivered the client still counts as busy and refuses a new
      // start.
      QVERIFY_THROWS_EXCEPTION(EHttpBusy, c->StartGet());
    };
    QVERIFY(rec.get(server->url("/slow")));
    QCOMPARE(seenCode, 200);
    QVERIFY(!doneInsideCancel);
    QCOMPARE(rec.error, THttpError::Aborted);
    // A cancelled request reports 404 with a fixed text, not the server's 200.
    QCOMPARE(client.ResponseCode(), 404);
    QCOMPARE(client.ResponseText(), QString("Connection aborted on request"));
    // No byte is counted after the cancel, and every counted byte reached OnDocData.
    QCOMPARE(client.ReceivedBytes(), bytesAtCancel);
    QCOMPARE(rec.data.size(), bytesAtCancel);
    QVERIFY(bytesAtCancel < 1000);
    QCOMPARE(rec.names(), events);

    // A second request on the same client sees nothing of the first.
    rec.events.clear();
    rec.data.clear();
    QVERIFY(rec.get(server->url("/ok")));
    QCOMPARE(rec.error, THttpError::None);
    QCOMPARE(rec.data, QByteArray("second"));
    QCOMPARE(rec.names(), (QStringList{"command", "headerBegin", "header", "headerEnd", "docBegin", "data", "done"}));
  }

  void stalledServerThenCancel() {
    // The server takes the request but never answers.
    server->route("GET", "/stall", Reply::stall());
    Probe rec;
    THttpCli &client = rec.client;
    // On an idle client a cancel raises nothing and fires no event.
    client.CancelRequest();  // idle: nothing
    client.URL = server->url("/stall");
    client.StartGet();
    QTRY_COMPARE(server->requests().size(), 1);
    // Waits until the server holds the request and its open connection, so the busy checks happen
    // mid-request.
    QTRY_COMPARE(server->openConnections(), 1);

    // A busy client refuses a second start and keeps its request.
    QVERIFY_THROWS_EXCEPTION(EHttpBusy, client.StartGet());
    // The blocking fetch refuses as well, rather than waiting for the running request to end.
    QVERIFY_THROWS_EXCEPTION(EHttpBusy, client.FetchPost());
    QVERIFY(client.Busy());
    QCOMPARE(server->requests().size(), 1);

    client.CancelRequest();
    // As in cancelInsideHandler, the request-done is posted, not sent from within CancelRequest.
    QCOMPARE(rec.done, 0);
    QTRY_COMPARE(rec.done, 1);
    QCOMPARE(rec.error, THttpError::Aborted);
    QCOMPARE(client.ResponseCode(), 404);
    // The cancel also closes the connection on the client side.
    QTRY_COMPARE(server->openConnections(), 0);
    client.CancelRequest();  // idle again: nothing
    QVERIFY(!client.Busy());
  }

  // A cancel before the connection stands (name lookup, connecting) ends the
  // request with nothing of it delivered but its request-done.
  void cancelRightAfterStart_data() {
    QTest::addColumn<QString>("host");
    QTest::newRow("name lookup") << "localhost";
    QTest::newRow("connecting") << "127.0.0.1";
  }
  void cancelRightAfterStart() {
    QFETCH(QString, host);
    server->route("GET", "/page", Reply::text(200, "OK", "page"));
    Probe rec;
    THttpCli &client = rec.client;
    client.URL = QStringLiteral("http://%1:%2/page").arg(host).arg(server->port());
    client.StartGet();
    client.CancelRequest();
    QCOMPARE(rec.done, 0);
    QTRY_COMPARE(rec.done, 1);
    QCOMPARE(rec.error, THttpError::Aborted);
    // Exactly one event: no command line was announced because nothing was sent.
    QCOMPARE(rec.events, QStringList{"done"});
    QTRY_COMPARE(server->openConnections(), 0);

    rec.events.clear();
    QVERIFY(rec.get(server->url("/page")));
    QCOMPARE(rec.data, QByteArray("page"));
    // done is never reset, so the new request's request-done makes it 2.
    QCOMPARE(rec.done, 2);
  }

  // The engine's pattern: a new request from the request-done handler, and
  // the client deleted in its last request-done.
  void requestDoneMayRestartOrDelete() {
    server->route("GET", "/a", Reply::text(200, "OK", "first"));
    server->route("GET", "/b", Reply::text(404, "Gone Away", "second"));
    // On the heap because the last request-done deletes it.
    auto *client = new THttpCli;
    QStringList seen;
    bool freshAtStart = false;
    // Checks, when the second request's line is announced, that nothing of the first request's
    // answer is left on the client.
    client->OnCommand = [&](THttpCli *c, const QString &line) {
      if (line.startsWith("GET /b"))
        freshAtStart = c->ResponseCode() == 0 && c->ResponseText().isEmpty() && c->ReceivedBytes() == 0;
    };
    client->OnRequestDone = [&](THttpCli *c, THttpRequest, THttpError) {
      seen << QString::number(c->ResponseCode()) + " " + c->ResponseText();
      // The first request-done starts the next request from inside the handler; the second deletes
      // the client that is calling it.
      if (seen.size() == 1) {
        c->URL = server->url("/b");
        c->StartGet();
      } else {
        delete c;
      }
    };
    // QPointer becomes null once the client is destroyed, which lets the test wait for the
    // deletion.
    QPointer<THttpCli> alive(client);
    client->URL = server->url("/a");
    client->StartGet();
    QTRY_VERIFY(!alive);
    QCOMPARE(seen, (QStringList{"200 OK", "404 Gone Away"}));
    QVERIFY(freshAtStart);
  }

  void fetchBlocks() {
    server->route("GET", "/page", Reply::text(200, "OK", "<html>page</html>"));
    server->route("GET", "/missing", Reply::text(404, "Not Found", "<html>error page</html>"));
    THttpCli client;
    QByteArray got;
    QBuffer body(&got);
    body.open(QIODevice::WriteOnly);
    // The body goes to this stream; no OnDocData handler is set on this client.
    client.BodyStream = &body;
    int doneEvents = 0;
    client.OnRequestDone = [&](THttpCli *, THttpRequest, THttpError) { ++doneEvents; };

    client.URL = server->url("/page");
    client.FetchGet();
    // FetchGet delivers its request-done before returning.
    QCOMPARE(doneEvents, 1);
    QCOMPARE(client.ResponseCode(), 200);
    QCOMPARE(got, QByteArray("<html>page</html>"));

    got.clear();
    // got was emptied under the buffer, so the write position is put back to the start.
    body.seek(0);
    client.URL = server->url("/missing");
    // A 404 answer makes the blocking fetch raise EHttpException with the code and reason phrase.
    QCOMPARE(httpException([&] { client.FetchGet(); }), qMakePair(404, QString("Not Found")));
    QCOMPARE(doneEvents, 2);
    // Even when the fetch raises, the error page's body has been written to the stream.
    QCOMPARE(got, QByteArray("<html>error page</html>"));
  }

  void fetchCancelledFromDataHandler() {
    Reply slow = Reply::text(200, "OK", QByteArray(500, 'x'));
    slow.chunks = {100};
    slow.chunkDelayMs = 50;
    server->route("GET", "/slow", slow);
    THttpCli client;
    qint64 bytesAtCancel = -1;
    client.OnDocData = [&](THttpCli *c, const char *, qsizetype) {
      bytesAtCancel = c->ReceivedBytes();
      // Cancels on the first data event, while the rest of the 500 bytes is still on its way.
      c->CancelRequest();
    };
    client.URL = server->url("/slow");
    // A cancelled blocking fetch raises EHttpException with the abort's 404 and text, not
    // ESocketException.
    QCOMPARE(httpException([&] { client.FetchGet(); }), qMakePair(404, QString("Connection aborted on request")));
    QVERIFY(bytesAtCancel > 0 && bytesAtCancel < 500);
    QCOMPARE(client.ReceivedBytes(), bytesAtCancel);
    QCOMPARE(client.RequestError(), THttpError::Aborted);
  }

  // Every request, started or blocking, ends on its own: when nothing
  // arrives for the idle time, counted from the last byte received, or at its
  // deadline however steadily bytes trickle in; a slow but steady answer
  // within both arrives whole.
  void timeOuts_data() {
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<THttpError>("error");
    QTest::addColumn<int>("bodyBytes");  // -1: some, but not all
    // Longer in all than the idle time, each gap well within it.
    Reply steady = Reply::text(200, "OK", QByteArray(600, 'x'));
    steady.chunks = {100, 100, 100, 100, 100};
    steady.chunkDelayMs = 250;
    // The second part comes later than the idle time, but within twice it.
    Reply pause = Reply::text(200, "OK", QByteArray(200, 'x'));
    pause.chunks = {100};
    pause.chunkDelayMs = 1100;
    // 499 one-byte writes 10 ms apart take about 5 s, with each gap far under the 1000 ms idle
    // time.
    Reply trickle = Reply::text(200, "OK", QByteArray(500, 'x'));
    trickle.chunks = QList<qsizetype>(499, 1);
    trickle.chunkDelayMs = 10;
    for (const bool blocking : {false, true}) {
      // Prefixes each row name, so every case runs once with StartGet and once with FetchGet.
      const char *mode = blocking ? "fetch, " : "start, ";
      QTest::addRow("%ssilent", mode) << blocking << Reply::stall() << 150 << 0 << THttpError::Timeout << 0;
      // Times out once the 1100 ms gap passes the 600 ms idle time, with the first 100 bytes
      // counted.
      QTest::addRow("%sstalls after a part", mode) << blocking << pause << 600 << 0 << THttpError::Timeout << 100;
      QTest::addRow("%strickles past the deadline", mode)
          << blocking << trickle << 1000 << 300 << THttpError::Timeout << -1;
      // Five gaps of 250 ms make about 1250 ms, more than the 1000 ms idle time in total but each
      // gap within it, and all inside the 5000 ms deadline.
      QTest::addRow("%ssteady", mode) << blocking << steady << 1000 << 5000 << THttpError::None << 600;
    }
  }
  void timeOuts() {
    QFETCH(bool, blocking);
    QFETCH(Reply, reply);
    QFETCH(int, idle);
    QFETCH(int, deadline);
    QFETCH(THttpError, error);
    QFETCH(int, bodyBytes);
    server->route("GET", "/answer", reply);
    Probe rec;
    THttpCli &client = rec.client;
    client.IdleTimeout = idle;
    client.Deadline = deadline;
    if (blocking) {
      client.URL = server->url("/answer");
      try {
        client.FetchGet();
        // A fetch that returns is right only for a row that expects no error.
        QCOMPARE(error, THttpError::None);
      } catch (const ESocketException &e) {
        QCOMPARE(e.error(), error);
        QCOMPARE(e.message(), QString("Connection timed out"));
      }
    } else {
      QVERIFY(rec.get(server->url("/answer")));
      QCOMPARE(rec.error, error);
    }
    QCOMPARE(client.RequestError(), error);
    // A timed-out request accepts no answer, so its code is 0 even when body bytes arrived.
    QCOMPARE(client.ResponseCode(), error == THttpError::None ? 200 : 0);
    if (bodyBytes >= 0)
      QCOMPARE(client.ReceivedBytes(), bodyBytes);
    else
      QVERIFY(client.ReceivedBytes() > 0 && client.ReceivedBytes() < reply.body.size());
    // A time-out also closes the connection.
    QTRY_COMPARE(server->openConnections(), 0);
  }

  void clientDestroyedDuringFetch() {
    server->route("GET", "/stall", Reply::stall());
    auto *client = new THttpCli;
    // The client is scheduled for deletion as soon as the server has its request, while FetchGet
    // is still waiting on the stalled answer.
    connect(server.get(), &FakeServer::requestReceived, client, [client] { client->deleteLater(); });
    client->URL = server->url("/stall");
    // The test expects the fetch to end by raising ESocketException, with the connection closed
    // afterward.
    QVERIFY_THROWS_EXCEPTION(ESocketException, client->FetchGet());
    QTRY_COMPARE(server->openConnections(), 0);
  }

  // A client that follows redirects goes from answer to answer as a
  // browser does: each Location joined to the address that answered, a GET
  // after a 303 and after a 301 or 302 to a POST, method and body kept by
  // 307 and 308; only the last answer is told. The chain ends at its sixth
  // redirect, at a loop, or at a Location that is no web address.
  void redirects_data() {
    QTest::addColumn<bool>("post");
    QTest::addColumn<QList<Route>>("routes");
    QTest::addColumn<QStringList>("requests");  // method, target and body of each, as the server got them
    QTest::addColumn<THttpError>("error");
    QTest::addColumn<QString>("text");    // the answer's reason phrase, or the failure's text
    QTest::addColumn<QString>("answer");  // AnswerURL's path

    const Reply page = Reply::text(200, "OK", "page");
    QTest::newRow("301 to a page") << false << QList<Route>{{"/a", Reply::redirect("/b", 301, "Moved")}, {"/b", page}}
                                   << QStringList{"GET /a ", "GET /b "} << THttpError::None << "OK"
                                   << "/b";
    // Each status gets a POST row; 301, 302 and 303 turn the second request into a GET without a
    // body, 307 and 308 keep POST and body.
    for (const int status : {301, 302, 303, 307, 308}) {
      const bool keeps = status >= 307;
      QTest::addRow("POST, then %d", status)
          << true << QList<Route>{{"/a", Reply::redirect("/b", status)}, {"/b", page}}
          << QStringList{"POST /a name=a+b", keeps ? "POST /b name=a+b" : "GET /b "} << THttpError::None << "OK"
          << "/b";
    }
    // "../f/b?x=1" against /d/e/a: the base directory /d/e/ goes up to /d/, then f/b is added,
    // giving /d/f/b?x=1.
    QTest::newRow("a relative Location joins the address that answered")
        << false << QList<Route>{{"/d/e/a", Reply::redirect("../f/b?x=1")}, {"/d/f/b", page}}
        << QStringList{"GET /d/e/a ", "GET /d/f/b?x=1 "} << THttpError::None << "OK"
        << "/d/f/b?x=1";
    QList<Route> five, six;
    QStringList fiveTargets, sixTargets;
    // five runs /r0 to /r5 where /r5 is the page, five redirects in all; in six, /r5 redirects
    // too. fiveTargets lists the six requests /r0 to /r5, the same for both rows.
    for (int n = 0; n < 6; ++n) {
      const QByteArray path = "/r" + QByteArray::number(n);
      const Reply next = Reply::redirect("/r" + QByteArray::number(n + 1));
      five << Route{path, n < 5 ? next : page};
      six << Route{path, next};
      fiveTargets << "GET " + path + ' ';
    }
    QTest::newRow("five redirects") << false << five << fiveTargets << THttpError::None << "OK"
                                    << "/r5";
    // The sixth redirect, from /r5, is refused without requesting /r6.
    QTest::newRow("a sixth redirect") << false << six << fiveTargets << THttpError::TooManyRedirects
                                      << "Too many redirects"
                                      << "/r5";
    // /a to /b to /a: the loop is seen before /a is requested a second time.
    QTest::newRow("a loop") << false
                            << QList<Route>{{"/a", Reply::redirect("/b")}, {"/b", Reply::redirect("/a", 301, "Moved")}}
                            << QStringList{"GET /a ", "GET /b "} << THttpError::RedirectLoop << "Redirect loop"
                            << "/b";
    QTest::newRow("a 307 to itself") << true << QList<Route>{{"/a", Reply::redirect("/a", 307, "Again")}}
                                     << QStringList{"POST /a name=a+b"} << THttpError::RedirectLoop << "Redirect loop"
                                     << "/a";
    // The 303 turns the POST into a GET of the same address, a new request; only that GET's own
    // 303 back to /a repeats a request.
    QTest::newRow("a 303 to itself: the GET goes out, its 303 is the loop")
        << true << QList<Route>{{"/a", Reply::redirect("/a", 303, "See Other")}}
        << QStringList{"POST /a name=a+b", "GET /a "} << THttpError::RedirectLoop << "Redirect loop"
        << "/a";
    // The ftp Location ends the chain without a second request.
    QTest::newRow("a Location of another scheme")
        << false << QList<Route>{{"/a", Reply::redirect("ftp://127.0.0.1/file")}} << QStringList{"GET /a "}
        << THttpError::BadRedirect << "Redirect to an address that cannot be fetched"
        << "/a";
    // A 301 without a Location is taken as the final answer, body and all.
    Reply bare = Reply::text(301, "Moved", "moved");
    QTest::newRow("a redirect without a Location is the answer")
        << false << QList<Route>{{"/a", bare}} << QStringList{"GET /a "} << THttpError::None << "Moved"
        << "/a";
  }
  void redirects() {
    QFETCH(bool, post);
    QFETCH(QList<Route>, routes);
    QFETCH(QStringList, requests);
    QFETCH(THttpError, error);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    // Every route answers any method, so POST and GET rows share the routes.
    for (const Route &r : routes) server->route("*", r.path, r.reply);
    QByteArray body = "name=a+b";
    QBuffer stream(&body);
    stream.open(QIODevice::ReadOnly);
    Probe rec;
    THttpCli &client = rec.client;
    // Following is turned on here; the client as constructed only reports a redirect, as
    // statusAndReasonComeThrough shows.
    client.MaxRedirects = THttpCli::PageRedirects;
    client.URL = server->url(QString::fromLatin1(routes.first().path));
    client.PostStream = &stream;
    post ? client.StartPost() : client.StartGet();
    QTRY_COMPARE(rec.done, 1);

    QStringList got;
    for (const fake::Request &r : server->requests())
      got << QString::fromLatin1(r.method + ' ' + r.target + ' ' + r.body);
    QCOMPARE(got, requests);
    QCOMPARE(rec.error, error);
    QCOMPARE(rec.rqType, post ? THttpRequest::Post : THttpRequest::Get);
    QCOMPARE(client.ResponseText(), text);
    // AnswerURL holds the address of the last answer, including on failure rows.
    QCOMPARE(client.AnswerURL(), server->url(answer));
    const bool answered = error == THttpError::None;
    QCOMPARE(client.ResponseCode() != 0, answered);
    if (answered) {
      QCOMPARE(rec.names(), (QStringList{"command", "headerBegin", "header", "headerEnd", "docBegin", "data", "done"}));
      QCOMPARE(rec.data, client.ResponseCode() == 200 ? QByteArray("page") : QByteArray("moved"));
      QCOMPARE(client.ReceivedBytes(), rec.data.size());
    } else {
      // On a failed chain only command lines and the request-done are reported, with no answer
      // events.
      QCOMPARE(rec.names(), (QStringList{"command", "done"}));
    }
    // Every request went out as announced.
    QCOMPARE(rec.events.filter(QRegularExpression("^command (GET|POST) ")).size(), requests.size());
  }

  // The time-outs span the whole chain: a chain slower than the deadline
  // fails, however quickly each link answers.
  void redirectChainWithinTheDeadline() {
    for (int n = 0; n < 5; ++n) {
      Reply hop = Reply::redirect("/r" + QByteArray::number(n + 1));
      // Each link waits 150 ms: requests at about 0, 150, 300 and 450 ms fit inside the 500 ms
      // deadline, the fifth would come at about 600 ms, and each wait is well under the 1000 ms
      // idle time.
      hop.delayMs = 150;
      server->route("GET", "/r" + QByteArray::number(n), hop);
    }
    server->route("GET", "/r5", Reply::text(200, "OK", "page"));
    THttpCli client;
    client.MaxRedirects = THttpCli::PageRedirects;
    client.IdleTimeout = 1000;
    client.Deadline = 500;
    client.URL = server->url("/r0");
    try {
      client.FetchGet();
      QFAIL("the chain outran the deadline");
    } catch (const ESocketException &e) {
      QCOMPARE(e.error(), THttpError::Timeout);
    }
    // Fewer than 5 requests shows the chain was cut off by the deadline.
    QVERIFY(server->requests().size() < 5);
  }

  void bodyCap_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<THttpError>("error");
    QTest::addColumn<int>("code");
    // 1000 bytes against a cap of 250 fail as BodyTooLarge and report the same 404 as a cancel.
    QTest::newRow("over the cap") << 1000 << THttpError::BodyTooLarge << 404;
    // A body of exactly the cap is accepted.
    QTest::newRow("exactly the cap") << 250 << THttpError::None << 200;
  }
  void bodyCap() {
    QFETCH(int, size);
    QFETCH(THttpError, error);
    QFETCH(int, code);
    Reply big = Reply::text(200, "OK", QByteArray(size, 'b'));
    // 100-byte writes cross the 250 cap partway through the third piece.
    big.chunks = {100, 100, 100};
    big.chunkDelayMs = 5;
    server->route("GET", "/big", big);
    Probe rec;
    THttpCli &client = rec.client;
    QByteArray got;
    QBuffer body(&got);
    body.open(QIODevice::WriteOnly);
    client.BodyStream = &body;
    client.MaxBodyBytes = 250;
    QVERIFY(rec.get(server->url("/big")));
    QCOMPARE(rec.error, error);
    QCOMPARE(client.ResponseCode(), code);
    // Both rows deliver exactly 250 bytes: the stream gets no byte past the cap.
    QCOMPARE(got, QByteArray(250, 'b'));
    // OnDocData sees the same bytes as the stream.
    QCOMPARE(rec.data, got);
    QCOMPARE(client.ReceivedBytes(), 250);
  }

  // Qt would queue requests to one server behind a few connections; every
  // client here has a connection of its own.
  void clientsDoNotWaitForEachOther() {
    server->route("GET", "/stall", Reply::stall());
    server->route("GET", "/ok", Reply::text(200, "OK", "quick"));
    std::vector<std::unique_ptr<THttpCli>> stalled;
    int stalledDone = 0;
    // Twelve clients each hold a stalled request to the same server.
    for (int i = 0; i < 12; ++i) {
      stalled.push_back(std::make_unique<THttpCli>());
      stalled.back()->URL = server->url("/stall");
      stalled.back()->OnRequestDone = [&](THttpCli *, THttpRequest, THttpError) { ++stalledDone; };
      stalled.back()->StartGet();
    }
    // The server has all twelve requests at once, so none is waiting behind another.
    QTRY_COMPARE(server->requests().size(), 12);

    Probe rec;
    // A thirteenth client gets its answer while the twelve still stall.
    QVERIFY(rec.get(server->url("/ok")));
    QCOMPARE(rec.data, QByteArray("quick"));

    for (auto &c : stalled) c->CancelRequest();
    // Every cancelled client still delivers its request-done.
    QTRY_COMPARE(stalledDone, 12);
    QTRY_COMPARE(server->openConnections(), 0);
  }

  void manyRequestsAtOnce() {
    Reply slow = Reply::text(200, "OK", QByteArray(40, 'p'));
    // Each 40-byte answer comes as 20 bytes, a 50 ms pause, then the rest, so the 300 requests
    // overlap.
    slow.chunks = {20};
    slow.chunkDelayMs = 50;
    server->route("GET", "/page", slow);
    std::vector<std::unique_ptr<THttpCli>> clients;
    int done = 0;
    int ok = 0;
    // Where threads cannot be listed both counts are -1, the difference stays 0 and the thread
    // check passes.
    const int threadsBefore = threadCount();
    int threadsMost = threadsBefore;
    for (int i = 0; i < 300; ++i) {
      clients.push_back(std::make_unique<THttpCli>());
      clients.back()->URL = server->url("/page");
      clients.back()->Tag = i;
      clients.back()->OnRequestDone = [&](THttpCli *c, THttpRequest, THttpError e) {
        ++done;
        if (e == THttpError::None && c->ResponseCode() == 200 && c->ReceivedBytes() == 40) ++ok;
        // Sampled at each request-done to find the peak thread count while requests are running.
        threadsMost = std::max(threadsMost, threadCount());
      };
      clients.back()->StartGet();
    }
    // Allows up to 30 s for all 300 requests to end.
    QTRY_COMPARE_WITH_TIMEOUT(done, 300, 30000);
    QCOMPARE(ok, 300);
    QCOMPARE(server->requests().size(), 300);
    // Requests to one server don't each cost a thread.
    QVERIFY2(threadsMost - threadsBefore <= 4, qPrintable(QString("%1 threads more").arg(threadsMost - threadsBefore)));
  }
};

// Runs the test class with an application object and an event loop; the moc include is needed
// because the Q_OBJECT class is in this source file.
QTEST_MAIN(TestHttpCli)
#include "test_httpcli.moc"
