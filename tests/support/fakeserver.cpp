/*
 * Serves each accepted localhost connection through a private Connection that buffers bytes until
 * the head and a Content-Length body have arrived, then passes the parsed Request to
 * FakeServer::dispatch. dispatch logs the request, takes a Reply from the first matching route,
 * the fallback or a 404, emits requestReceived and, if the connection still exists, hands the
 * reply to Connection::send. send writes the head at once and the body in timed pieces, then
 * closes, resets or holds the socket. Connections add themselves to connections_ when built and
 * remove themselves when destroyed.
 */
#include "tests/support/fakeserver.h"

#include <sys/socket.h>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace fake {

QByteArray Request::path() const {
  const qsizetype q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

// Only the first '?' splits the target, so "/a?b?c" gives path "/a" and query "b?c".
QByteArray Request::query() const {
  const qsizetype q = target.indexOf('?');
  return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray Request::header(const QByteArray &name) const {
  for (const auto &h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

bool Request::hasHeader(const QByteArray &name) const {
  for (const auto &h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

Reply Reply::text(int status, const QByteArray &reason, const QByteArray &body, const QByteArray &contentType) {
  Reply r;
  r.status = status;
  r.reason = reason;
  r.body = body;
  r.headers.append({"Content-Type", contentType});
  return r;
}

Reply Reply::redirect(const QByteArray &location, int status, const QByteArray &reason) {
  Reply r;
  r.status = status;
  r.reason = reason;
  r.headers.append({"Location", location});
  return r;
}

Reply Reply::stall() {
  Reply r;
  r.mode = Mode::Stall;
  return r;
}

Reply Reply::close() {
  Reply r;
  r.mode = Mode::Close;
  return r;
}

// One accepted connection: reads one request, hands it to the server, writes
// the reply and closes. Replies never keep the connection alive.
class FakeServer::Connection : public QObject {
 public:
  Connection(FakeServer *server, QTcpSocket *socket) : QObject(server), server_(server), socket_(socket) {
    // Reparenting makes the socket die with its Connection, so deleting a Connection is enough to
    // release both.
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
    server_->connections_.append(this);
  }
  ~Connection() override { server_->connections_.removeOne(this); }

  void send(const Reply &reply) {
    // A stalled reply writes nothing and never closes, so the connection stays open until the
    // client gives up.
    if (reply.mode == Reply::Mode::Stall) return;
    if (reply.delayMs > 0) {
      // The copy has its delay zeroed so that the deferred send answers instead of scheduling
      // itself again; it is dropped if the client has already gone.
      Reply now = reply;
      now.delayMs = 0;
      QTimer::singleShot(reply.delayMs, this, [this, now] {
        if (socket_->state() == QAbstractSocket::ConnectedState) send(now);
      });
      return;
    }
    // Set before the Close branch, so a Close reply with reset aborts the connection rather than
    // closing it in order.
    reset_ = reply.reset;
    if (reply.mode == Reply::Mode::Close) {
      close();
      return;
    }
    // With status 404 and reason "Not Found" this gives "HTTP/1.0 404 Not Found".
    QByteArray head = reply.statusLine.value_or("HTTP/1.0 " + QByteArray::number(reply.status) + ' ' + reply.reason);
    head += "\r\n";
    for (const auto &h : reply.headers) head += h.first + ": " + h.second + "\r\n";
    // The length is taken before closeAfter truncates, so a cut body arrives shorter than
    // announced.
    if (reply.sendLength) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket_->write(head);

    QByteArray body = reply.body;
    if (reply.closeAfter >= 0) body.truncate(reply.closeAfter);
    QList<QByteArray> pieces;
    qsizetype at = 0;
    // With chunks {3, 4} and a 10-byte body the pieces are bytes 0–2 and 3–6, and the remaining 3
    // follow as a last piece; sizes past the body's end are ignored.
    for (qsizetype size : reply.chunks) {
      if (at >= body.size()) break;
      pieces << body.mid(at, size);
      at += size;
    }
    if (at < body.size()) pieces << body.mid(at);
    holdOpen_ = reply.holdOpen;
    sendPieces(pieces, reply.chunkDelayMs);
  }

 private:
  void read() {
    if (dispatched_) {
      // Only one request is served per connection; later bytes are read and discarded.
      socket_->readAll();
      return;
    }
    buffer_ += socket_->readAll();
    if (!headParsed_) {
      const qsizetype end = buffer_.indexOf("\r\n\r\n");
      if (end < 0) return;
      parseHead(buffer_.left(end));
      buffer_.remove(0, end + 4);
      headParsed_ = true;
    }
    // Without Content-Length the header value is empty and converts to 0, so the request is
    // dispatched as soon as the head ends; any bytes beyond the body are dropped by the clear.
    if (buffer_.size() < bodyLength_) return;
    request_.body = buffer_.left(bodyLength_);
    buffer_.clear();
    dispatched_ = true;
    server_->dispatch(this, request_);
  }

  void parseHead(const QByteArray &head) {
    const QList<QByteArray> lines = head.split('\n');
    // The version after the target is ignored.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request_.method = first.value(0);
    request_.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      // Lines were split on '\n', so the '\r' of each CRLF is stripped here; lines with no name
      // before a colon are skipped.
      const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      request_.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    bodyLength_ = request_.header("Content-Length").toLongLong();
  }

  void sendPieces(QList<QByteArray> pieces, int delayMs) {
    // An empty list, as for an empty body, writes nothing and goes straight to closing.
    if (!pieces.isEmpty()) socket_->write(pieces.takeFirst());
    if (pieces.isEmpty()) {
      if (!holdOpen_) close();
      return;
    }
    QTimer::singleShot(delayMs, this, [this, pieces, delayMs] {
      if (socket_->state() == QAbstractSocket::ConnectedState) sendPieces(pieces, delayMs);
    });
  }

  void close() {
    if (!reset_) {
      socket_->disconnectFromHost();
      return;
    }
    // The bytes written go out before the reset, which would drop them.
    if (socket_->bytesToWrite() > 0) {
      socket_->flush();
      // Retries every 10 ms until Qt's write buffer has drained.
      QTimer::singleShot(10, this, [this] { close(); });
      return;
    }
    QTimer::singleShot(50, this, [this] {
      if (socket_->state() != QAbstractSocket::ConnectedState) return;
      // Linger on with a zero timeout makes the following abort send a reset instead of an orderly
      // close.
      const linger hard{1, 0};
      ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      socket_->abort();
    });
  }

  // Deferred because this runs inside the socket's own disconnected signal, and the socket is a
  // child of this object.
  void finish() { deleteLater(); }

  FakeServer *server_;
  QTcpSocket *socket_;
  QByteArray buffer_;
  Request request_;
  qsizetype bodyLength_ = 0;
  bool headParsed_ = false;
  bool dispatched_ = false;
  bool holdOpen_ = false;
  bool reset_ = false;
};

FakeServer::FakeServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

FakeServer::~FakeServer() {
  // Connections unregister themselves; delete them while the list still exists.
  const QList<Connection *> open = connections_;
  qDeleteAll(open);
}

QString FakeServer::errorString() const { return server_->errorString(); }

bool FakeServer::listen(quint16 port) {
  // The submission engine keeps up to 300 requests open at once.
  server_->setMaxPendingConnections(1000);
  server_->setListenBacklogSize(1000);
  return server_->listen(QHostAddress::LocalHost, port);
}

quint16 FakeServer::port() const { return server_->serverPort(); }

QString FakeServer::url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path; }

void FakeServer::route(const QByteArray &method, const QByteArray &path, const Reply &reply) {
  // The canned reply is captured by value and returned unchanged for every matching request.
  route(method, path, [reply](const Request &) { return reply; });
}

void FakeServer::route(const QByteArray &method, const QByteArray &path, Handler handler) {
  for (Route &r : routes_) {
    if (r.method == method && r.path == path) {
      // Replacing in place keeps the route at its original position in the match order.
      r.handler = std::move(handler);
      return;
    }
  }
  routes_.append({method, path, std::move(handler)});
}

void FakeServer::setFallback(Handler handler) { fallback_ = std::move(handler); }

int FakeServer::openConnections() const { return int(connections_.size()); }

void FakeServer::accept() {
  while (QTcpSocket *socket = server_->nextPendingConnection()) new Connection(this, socket);
}

Reply FakeServer::replyFor(const Request &request) const {
  const QByteArray path = request.path();
  // Routes are tried in the order they were added, and the first match wins.
  for (const Route &r : routes_)
    if ((r.method == "*" || r.method == request.method) && r.path == path) return r.handler(request);
  if (fallback_) return fallback_(request);
  return Reply::text(404, "Not Found", "<html><body>Not Found</body></html>");
}

void FakeServer::dispatch(Connection *connection, const Request &request) {
  // The request is logged before its handler runs, so a handler already sees it in requests().
  log_.append(request);
  const Reply reply = replyFor(request);
  // A slot on requestReceived may delete the connection; the guard then skips the send.
  QPointer<Connection> alive(connection);
  emit requestReceived(request);
  if (alive) connection->send(reply);
}

quint16 closedPort() {
  QTcpServer probe;
  // The probe takes a free port and releases it when it goes out of scope, leaving nothing
  // listening there.
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

}  // namespace fake
