#pragma once
// HTTP client for form submissions and page fetches, over a plain TCP (or
// TLS) socket on the GUI thread.
//
// One client runs one request at a time. Progress and completion come as
// events on the GUI thread, each delivered from the event loop, never from
// inside the call that started or cancelled the request. Every started request
// ends in exactly one OnRequestDone; a start on a busy client raises EHttpBusy
// and leaves the running request alone.
//
// The client speaks HTTP/1.0 over a connection of its own that it closes
// after the answer: no HTTP/2, no proxy, cache, cookies or authentication.
// The request target is the URL's own bytes: nothing is normalised or
// decoded, and only bytes that may not stand in a request line are
// percent-encoded. The user and password of a URL are not sent.
//
// Redirects are followed only when MaxRedirects allows them (pages are read
// so; a form submission must see its 302 with its own status and reason
// phrase). Then a 301, 302, 303, 307 or 308 with a Location is no answer of
// its own: no header or document events, no body; the request goes on to
// the address the Location names, joined to the one it answered for, as a
// browser goes: a GET after a 303, and after a 301 or 302 to a POST; 307
// and 308 keep the method and the body. Every request head that goes out is
// told through OnCommand. The idle time-out, the deadline and the body cap
// span the whole chain. A redirect without a Location is the answer.
//
// Request head, in this order, exactly as OnCommand reports it: the request
// line, Host, User-Agent "Mozilla/3.0 (compatible)", Accept
// "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*",
// Accept-Encoding "identity", Referer from Reference when it is not empty,
// Pragma "no-cache" with NoCache, Connection "close", and on POST Content-Type
// "application/x-www-form-urlencoded" and Content-Length.
//
// The answer's body ends at its Content-Length, at the last chunk of a
// chunked body, or where the server closes the connection; 204 and 304 have
// none. An interim 1xx answer is passed over without events.
//
// How a request ends (OnRequestDone's Error, then ResponseCode and
// ResponseText):
//   None                 the server answered: its status code and reason
//                        phrase as sent, control characters in it replaced
//                        by spaces (an empty phrase stays empty)
//   Aborted              CancelRequest: 404 "Connection aborted on request"
//   BodyTooLarge         the body passed MaxBodyBytes; the client cancelled
//                        itself: 404 "Connection aborted on request"
//   BadUrl               0 "Invalid URL" (no host)
//   UnsupportedProtocol  0 "Unsupported protocol" (not http or https)
//   HostNotFound         0 "Host not found"
//   ConnectionRefused    0 "Connection refused"
//   ConnectionClosed     0 "Connection closed by server" (before the answer
//                        was complete)
//   ConnectionReset      0 "Connection reset by server" (the server broke
//                        the connection off, also where a close would have
//                        ended the body)
//   Timeout              0 "Connection timed out" (IdleTimeout or Deadline
//                        passed, or the line fell below the low-speed limit)
//   TlsFailed            0 "SSL handshake failed"
//   InvalidResponse      0 "Invalid response from server" (not HTTP, a
//                        head and chunked trailers over 64 KiB together, a
//                        broken chunked body)
//   TooManyRedirects     0 "Too many redirects" (one more than MaxRedirects)
//   RedirectLoop         0 "Redirect loop" (back to an address of the chain,
//                        with the same method)
//   BadRedirect          0 "Redirect to an address that cannot be fetched"
//                        (not http or https, or not an address at all)
//   WriteFailed          0 "Unable to store the document" (BodyStream refused
//                        a write)
//   NetworkError         0 "Network error"
// A failure that strikes after the status line replaces the server's status.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QIODevice;
class QTcpSocket;
class QTimer;

enum class THttpRequest { Get, Post };

enum class THttpError {
  None = 0,
  Aborted,
  BodyTooLarge,
  BadUrl,
  UnsupportedProtocol,
  HostNotFound,
  ConnectionRefused,
  ConnectionClosed,
  ConnectionReset,
  Timeout,
  TlsFailed,
  InvalidResponse,
  TooManyRedirects,
  RedirectLoop,
  BadRedirect,
  WriteFailed,
  NetworkError,
};

// Raised by FetchGet/FetchPost when the final status is 400 or more (a
// cancelled request included), and as EHttpBusy by a start on a busy client.
class EHttpException : public std::exception {
 public:
  EHttpException(int status, const QString &message);
  int status() const { return status_; }
  const QString &message() const { return message_; }
  const char *what() const noexcept override { return what_.constData(); }

 private:
  int status_;
  QString message_;
  QByteArray what_;
};

// A start on a client whose request has not ended yet; status 0.
class EHttpBusy : public EHttpException {
 public:
  EHttpBusy();
};

// Raised by FetchGet/FetchPost when the request failed without an answer
// from the server (status 0 above); the message is the ResponseText.
class ESocketException : public std::exception {
 public:
  ESocketException(THttpError error, const QString &message);
  THttpError error() const { return error_; }
  const QString &message() const { return message_; }
  const char *what() const noexcept override { return what_.constData(); }

 private:
  THttpError error_;
  QString message_;
  QByteArray what_;
};

class THttpCli : public QObject {
  Q_OBJECT
 public:
  // A cap for documents kept in memory whole (pages, sources).
  static constexpr qint64 PageBodyCap = 8 * 1024 * 1024;
  static const QString AbortedText;  // "Connection aborted on request"

  explicit THttpCli(QObject *owner = nullptr);
  ~THttpCli() override;

  // Request settings, read when a request starts.
  QString URL;        // without a scheme it is fetched as http
  QString Reference;  // sent as Referer
  bool NoCache = false;
  int Tag = 0;
  QIODevice *PostStream = nullptr;  // POST body: read from its position to its end at the start
  QIODevice *BodyStream = nullptr;  // receives the body when set; must be open for writing
  qint64 MaxBodyBytes = 0;          // 0: no cap; else at most this many body bytes are taken
  // How many redirects a page read follows, as browsers do.
  static constexpr int PageRedirects = 5;
  int MaxRedirects = 0;  // 0: a redirect is the answer
  // Every request ends on its own, so a server that accepts and never
  // answers, or trickles a byte now and then, cannot hold the program: it
  // fails with Timeout "Connection timed out" when nothing arrives for
  // IdleTimeout (counted from the start, then from the last byte received) or
  // when it has run for Deadline in all. 0 turns either off. Read at the start.
  static constexpr int DefaultIdleTimeout = 60 * 1000;  // milliseconds
  static constexpr int DefaultDeadline = 120 * 1000;    // milliseconds
  int IdleTimeout;
  int Deadline;
  // The time-outs clients made from now on start with; tests shorten them.
  static void SetDefaultTimeouts(int idleTimeout, int deadline);
  // A low-speed limit for a download too large for any deadline: it fails
  // with Timeout once fewer than LowSpeedBytes arrived within the last
  // LowSpeedTime, looked at in steps of a twelfth of that time. 0 in either
  // turns it off (the default). Read at the start.
  qint64 LowSpeedBytes = 0;
  int LowSpeedTime = 0;  // milliseconds

  // Events. Handlers must not throw (run them inside the program's guard).
  // A handler may call CancelRequest, and OnRequestDone may delete the client.
  std::function<void(THttpCli *Sender, const QString &Command)> OnCommand;  // each line of the request head
  std::function<void(THttpCli *Sender)> OnHeaderBegin;                      // status line arrived
  std::function<void(THttpCli *Sender)> OnHeaderData;                       // one header line, in LastResponse()
  std::function<void(THttpCli *Sender)> OnHeaderEnd;
  std::function<void(THttpCli *Sender)> OnDocBegin;
  std::function<void(THttpCli *Sender, const char *Buffer, qsizetype Len)> OnDocData;
  std::function<void(THttpCli *Sender, THttpRequest RqType, THttpError Error)> OnRequestDone;

  // Asynchronous: return at once; raise EHttpBusy on a busy client.
  void StartGet();
  void StartPost();
  // Blocking: run a nested event loop until the request is done; raise
  // EHttpException (status >= 400), ESocketException (no answer) or EHttpBusy.
  void FetchGet();
  void FetchPost();
  // Ends the running request with 404 "Connection aborted on request"; its
  // OnRequestDone follows from the event loop. Does nothing when no request
  // is running (also after the request ended but before its OnRequestDone).
  void CancelRequest();

  // From a start until OnRequestDone is delivered.
  bool Busy() const { return state_ != State::Idle; }
  // Reset at every start.
  int ResponseCode() const { return code_; }
  const QString &ResponseText() const { return text_; }
  qint64 ReceivedBytes() const { return received_; }  // body bytes taken so far
  THttpError RequestError() const { return error_; }
  // The address the answer came from: URL, or where its redirects led (as
  // the address code writes it).
  const QString &AnswerURL() const { return answerUrl_; }
  const QString &LastResponse() const { return lastResponse_; }  // "Name: value"

 private:
  enum class State { Idle, Running, Ending };
  // Where the answer stands: its status line, its header lines, a body that
  // ends at a length or at the close, or the parts of a chunked body.
  enum class Phase { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };
  struct Fetch;

  void start(THttpRequest type);
  // Sends the request to one address of a redirect chain, the first
  // included.
  void request(const QString &url, THttpRequest method);
  void fetch(THttpRequest type);
  void sendCommand(quint64 serial);
  void socketReadable();
  void socketClosed();
  void socketFailed(int error);
  void lowSpeedStep();
  bool statusLine(const QByteArray &line);
  bool headerLine(const QByteArray &line);
  bool headEnded();
  // Goes on to the Location of a redirect answer; always ends this answer.
  void redirect();
  bool chunkLine(const QByteArray &line);
  bool bodyData(const char *data, qsizetype len);
  void endRequest(THttpError error, int code, const QString &text);
  void deliverDone(quint64 serial);
  void releaseSocket();
  bool running(const QPointer<THttpCli> &self, quint64 serial) const;

  State state_ = State::Idle;
  quint64 serial_ = 0;
  THttpRequest rqType_ = THttpRequest::Get;  // as started
  THttpRequest method_ = THttpRequest::Get;  // of the request on the way now
  QTcpSocket *socket_ = nullptr;
  int resetWatch_ = -1;  // a second descriptor of the socket's connection, to tell a reset from a close
  QByteArray request_;   // head and body as they go out
  QByteArray body_;      // the POST body, for a redirect that keeps it
  // Redirects: where the answer comes from, the requests a redirect
  // answered so far (method and address), and the head of a redirect answer
  // held back until it proves to have a Location.
  QString answerUrl_;
  QStringList chain_;
  bool holding_ = false;
  QList<QByteArray> heldHead_;
  QByteArray location_;
  QStringList command_;
  bool commandSent_ = false;
  Phase phase_ = Phase::Status;
  QByteArray in_;  // answer bytes not taken yet
  qsizetype headBytes_ = 0;
  QTimer *idle_;                 // restarted by every arrival
  QTimer *deadline_;             // from the start
  QTimer *lowSpeed_;             // one step of the low-speed window
  QList<qint64> lowSpeedSteps_;  // bytes that arrived in each step of the window, the latest last
  qint64 stepBytes_ = 0;         // bytes that arrived in the running step
  bool interim_ = false;         // inside a 1xx answer that a final one follows
  bool chunked_ = false;
  qint64 length_ = -1;  // body bytes announced; -1: up to the close
  qint64 left_ = 0;     // bytes left of the body or of the current chunk
  int code_ = 0;
  QString text_;
  qint64 received_ = 0;
  THttpError error_ = THttpError::None;
  QString lastResponse_;
  Fetch *fetch_ = nullptr;
};
