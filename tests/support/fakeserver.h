#pragma once
// A scriptable web server on 127.0.0.1 for tests and the local demo web.
// Each route answers with a canned reply or a handler's reply; replies can
// carry any status line, send their body in chosen chunks with delays, stall
// for ever or close the connection early. Every request is logged.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace fake {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Request {
  QByteArray method;
  QByteArray target;  // path with query, exactly as sent
  HeaderList headers;
  QByteArray body;

  QByteArray path() const;   // target without the query
  QByteArray query() const;  // after "?", empty when there is none
  // Value of the first header of that name (case ignored); empty when absent.
  QByteArray header(const QByteArray &name) const;
  bool hasHeader(const QByteArray &name) const;
};

struct Reply {
  enum class Mode {
    Answer,  // status line, headers, body
    Stall,   // keep the connection open and never answer
    Close,   // close the connection without answering
  };
  Mode mode = Mode::Answer;
  // The answer (or the close) starts this long after the request came in.
  int delayMs = 0;
  int status = 200;
  QByteArray reason = "OK";  // may be empty: the line then ends "200 "
  // Sent in place of "HTTP/1.0 <status> <reason>" when set.
  std::optional<QByteArray> statusLine;
  HeaderList headers;  // Content-Length (see sendLength) and Connection: close are added
  QByteArray body;
  // Without a length the body ends where the server closes the connection,
  // as old HTTP/1.0 servers do.
  bool sendLength = true;
  // Body split into pieces of these sizes (the rest goes last), each sent
  // chunkDelayMs after the one before.
  QList<qsizetype> chunks;
  int chunkDelayMs = 0;
  // Close the connection after this many body bytes, the announced length
  // still being the whole body; -1 sends it all.
  qsizetype closeAfter = -1;
  // Keep the connection open after the last piece instead of closing it, so
  // a body without a length never ends (a stalled rest).
  bool holdOpen = false;
  // End the connection with a reset in place of an orderly close (what was
  // sent still arrives first).
  bool reset = false;

  static Reply text(int status, const QByteArray &reason, const QByteArray &body,
                    const QByteArray &contentType = "text/html");
  static Reply redirect(const QByteArray &location, int status = 302, const QByteArray &reason = "Found");
  static Reply stall();
  static Reply close();
};

using Handler = std::function<Reply(const Request &)>;

class FakeServer : public QObject {
  Q_OBJECT
 public:
  explicit FakeServer(QObject *parent = nullptr);
  ~FakeServer() override;

  // Listens on 127.0.0.1; port 0 picks a free one.
  bool listen(quint16 port = 0);
  // Why listen failed, in the system's words.
  QString errorString() const;
  quint16 port() const;
  // "http://127.0.0.1:<port>" followed by path.
  QString url(const QString &path = QString()) const;

  // Exact method and path (query ignored); "*" as method takes any method.
  // A later route for the same method and path replaces the earlier one.
  void route(const QByteArray &method, const QByteArray &path, const Reply &reply);
  void route(const QByteArray &method, const QByteArray &path, Handler handler);
  // Answers every request no route takes; without it such requests get
  // 404 "Not Found".
  void setFallback(Handler handler);

  const QList<Request> &requests() const { return log_; }
  void clearLog() { log_.clear(); }
  // Connections open right now (answered ones close).
  int openConnections() const;

 signals:
  void requestReceived(const fake::Request &request);

 private:
  struct Route {
    QByteArray method;
    QByteArray path;
    Handler handler;
  };
  class Connection;

  void accept();
  void dispatch(Connection *connection, const Request &request);
  Reply replyFor(const Request &request) const;

  QTcpServer *server_;
  QList<Route> routes_;
  Handler fallback_;
  QList<Request> log_;
  QList<Connection *> connections_;
};

// A port on 127.0.0.1 that nothing listens on, for refused connections.
quint16 closedPort();

}  // namespace fake
