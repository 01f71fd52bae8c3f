/*
 * Sends HTTP/1.0 GET and POST requests, each over a new plain or TLS socket, and parses the answer
 * piece by piece on the event loop. start resets the per-request state, and request builds the
 * target, head and socket for one address. socketReadable feeds arriving bytes through a phase
 * machine (status, headers, body or chunk framing) whose steps call the user's handlers. A
 * redirect answer is held back and turned into a new request under the same serial, so the timers
 * and the body cap cover the whole chain. Every ending goes through endRequest, which releases the
 * socket and posts deliverDone, where a blocking fetch also wakes.
 */
#include "platform/httpcli.h"
#include "platform/webaddress.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <utility>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "platform/text.h"

// ---------------------------------------------------------------------------
// Exceptions

EHttpException::EHttpException(int status, const QString &message)
    : status_(status), message_(message), what_(text::toBytes(message)) {}

EHttpBusy::EHttpBusy() : EHttpException(0, QStringLiteral("HTTP client is busy with another request")) {}

ESocketException::ESocketException(THttpError error, const QString &message)
    : error_(error), message_(message), what_(text::toBytes(message)) {}

// Shared by CancelRequest and the body cap, both of which report it with code 404.
const QString THttpCli::AbortedText = QStringLiteral("Connection aborted on request");

namespace {

// An answer whose head and chunked trailers together (or any one line of a
// chunked body's framing) run past this is not taken for HTTP.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// A reason phrase is shown in logs and reports line by line: a control
// character in it (a bare CR, say) would start a forged line there.
QString reasonPhrase(const QByteArray &bytes) {
  QString phrase = text::fromBytes(bytes);
  // Other_Control is the Unicode Cc category: CR, LF, TAB, DEL and the C1 controls all become
  // spaces.
  for (QChar &c : phrase)
    if (c.category() == QChar::Other_Control) c = u' ';
  return phrase;
}

// The scheme of url, or empty when it has none. "name:8080/..." is a host
// and port, not a scheme.
QString schemeOf(const QString &url) {
  // Example: in "name:8080/x" the colon is at 4 and the digits run to index 9, where '/' stands,
  // so this is a port and no scheme comes back. "name:8080x" stops on 'x' and gives "name" if
  // webaddress::isSchemeName takes it. A missing or leading colon means no scheme.
  const qsizetype colon = url.indexOf(u':');
  if (colon <= 0 || !webaddress::isSchemeName(QStringView(url).left(colon))) return {};
  // With "://" the text before the colon is the scheme, whatever follows.
  if (url.mid(colon, 3) == QLatin1String("://")) return url.left(colon);
  qsizetype i = colon + 1;
  while (i < url.size() && url.at(i).isDigit()) ++i;
  const bool port = i > colon + 1 && (i == url.size() || url.at(i) == u'/' || url.at(i) == u'?');
  return port ? QString() : url.left(colon);
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Percent-encodes every byte that may not stand in a request line, so the
// server gets the text's own bytes (the program's code page); escapes
// already in it are kept.
QByteArray encodeUrlBytes(const QByteArray &raw) {
  // Only these characters pass as they are. Everything else is escaped: a space, a '%' that does
  // not start an escape, and each byte of a multibyte character.
  static const QByteArray allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=";
  QByteArray out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw.at(i);
    // An escape needs two hex digits after '%': "a b%2Fc%zz" becomes "a%20b%2Fc%25zz".
    const bool escape = c == '%' && i + 2 < raw.size() && isHex(raw.at(i + 1)) && isHex(raw.at(i + 2));
    if (escape || allowed.contains(c)) {
      out += c;
    } else {
      out += '%';
      // uchar keeps bytes above 0x7F positive. One-digit values are padded, so LF becomes "%0A"
      // and 0xE9 becomes "%E9".
      out += QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
    }
  }
  return out;
}

// Where a request goes and what its request line asks for.
struct Target {
  bool https = false;
  QString host;  // for the socket: no brackets, ASCII
  quint16 port = 80;
  QByteArray hostHeader;  // host, and ":" and the port when the URL gives one
  QByteArray path;        // request target: path and query, never empty
};

// Characters above 0x7F are let through here, and requestTarget turns them into ASCII with
// QUrl::toAce. Anything outside letters, digits and "-._~" makes the URL invalid, ':' included, so
// "a:b:80" fails.
bool isHostChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
         u == '_' || u == '~' || u >= 0x80;
}

// Always returns false, so a caller can end with return failUrl(...).
bool failUrl(THttpError &error, QString &text) {
  error = THttpError::BadUrl;
  text = QStringLiteral("Invalid URL");
  return false;
}

// Splits the typed URL as webaddress::SplitUrl does, drops the fragment and the user
// information, and checks host and port.
bool requestTarget(const QString &typed, Target &t, THttpError &error, QString &text) {
  QString url = typed;
  const QString scheme = schemeOf(url);
  if (scheme.isEmpty()) {
    url.prepend(QLatin1String("http://"));
  } else if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
             scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    error = THttpError::UnsupportedProtocol;
    text = QStringLiteral("Unsupported protocol");
    return false;
  }
  t.https = scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  const qsizetype sep = url.indexOf(QLatin1String("://"));
  // Reached when a scheme is written as "http:" without "//", which schemeOf still reports as a
  // scheme.
  if (sep < 0) return failUrl(error, text);

  const QString rest = url.mid(sep + 3);
  qsizetype end = 0;
  while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?' && rest.at(end) != u'#') ++end;
  QString authority = rest.left(end);
  QString tail = rest.mid(end);
  const qsizetype hash = tail.indexOf(u'#');
  if (hash >= 0) tail.truncate(hash);
  if (!tail.startsWith(u'/')) tail.prepend(u'/');
  t.path = encodeUrlBytes(text::toBytes(tail));

  // Everything up to the last '@' is user information and is dropped. With no '@', lastIndexOf
  // gives -1 and mid(0) keeps the whole authority.
  authority = authority.mid(authority.lastIndexOf(u'@') + 1);
  QString port;
  // A bracketed host must be an IPv6 literal, followed by nothing or ":port". "[::1]:81" gives
  // host "::1", port "81" and Host header "[::1]:81".
  if (authority.startsWith(u'[')) {
    const qsizetype close = authority.indexOf(u']');
    if (close < 0) return failUrl(error, text);
    t.host = authority.mid(1, close - 1);
    const QString after = authority.mid(close + 1);
    if (!after.isEmpty() && !after.startsWith(u':')) return failUrl(error, text);
    port = after.mid(1);
    if (QHostAddress(t.host).protocol() != QAbstractSocket::IPv6Protocol) return failUrl(error, text);
  } else {
    // The last colon splits host from port. "h:" leaves the port empty, so the scheme's default
    // port applies and the Host header has no colon.
    const qsizetype colon = authority.lastIndexOf(u':');
    t.host = colon >= 0 ? authority.left(colon) : authority;
    port = colon >= 0 ? authority.mid(colon + 1) : QString();
    if (t.host.isEmpty() || !std::all_of(t.host.begin(), t.host.end(), isHostChar)) return failUrl(error, text);
    if (std::any_of(t.host.begin(), t.host.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
      // Non-ASCII names are converted to their ACE form; an empty result means the name could not
      // be converted.
      t.host = QString::fromLatin1(QUrl::toAce(t.host));
      if (t.host.isEmpty()) return failUrl(error, text);
    }
  }
  t.port = t.https ? 443 : 80;
  if (!port.isEmpty()) {
    bool ok = false;
    const uint n = port.toUInt(&ok);
    // The digit check rejects text that toUInt might still read as a number. 0 and values above
    // 65535 fail as well.
    if (!ok || n == 0 || n > 65535 || !std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); }))
      return failUrl(error, text);
    t.port = quint16(n);
  }
  // Brackets are put back for an IPv6 host. The port is sent as typed, so "h:080" sends Host
  // "h:080" while the socket uses 80.
  t.hostHeader = authority.startsWith(u'[') ? text::toBytes(u'[' + t.host + u']') : text::toBytes(t.host);
  if (!port.isEmpty()) t.hostHeader += ':' + text::toBytes(port);
  return true;
}

// Every socket error not listed here becomes NetworkError with the text "Network error".
THttpError failureOf(QAbstractSocket::SocketError e, QString &text) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
      text = QStringLiteral("Connection refused");
      return THttpError::ConnectionRefused;
    case QAbstractSocket::HostNotFoundError:
      text = QStringLiteral("Host not found");
      return THttpError::HostNotFound;
    case QAbstractSocket::RemoteHostClosedError:
      text = QStringLiteral("Connection closed by server");
      return THttpError::ConnectionClosed;
    case QAbstractSocket::SocketTimeoutError:
      text = QStringLiteral("Connection timed out");
      return THttpError::Timeout;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
      text = QStringLiteral("SSL handshake failed");
      return THttpError::TlsFailed;
    default:
      text = QStringLiteral("Network error");
      return THttpError::NetworkError;
  }
}

// The request head in the order it is sent.
QList<QByteArray> requestHead(const Target &t, THttpRequest type, const QString &reference, bool noCache,
                              qsizetype bodySize) {
  // With HTTP/1.0 and Connection: close, the answer may end at the server's close. socketClosed
  // accepts that close as the end of a body that gave no length.
  QList<QByteArray> lines;
  lines << (type == THttpRequest::Post ? "POST " : "GET ") + t.path + " HTTP/1.0";
  lines << "Host: " + t.hostHeader;
  lines << "User-Agent: Mozilla/3.0 (compatible)";
  lines << "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
  lines << "Accept-Encoding: identity";
  if (!reference.isEmpty()) lines << "Referer: " + text::toBytes(reference);
  if (noCache) lines << "Pragma: no-cache";
  lines << "Connection: close";
  if (type == THttpRequest::Post) {
    lines << "Content-Type: application/x-www-form-urlencoded";
    // This is the size of the body that request() appends, so the two agree; a GET carries neither
    // this header nor a body.
    lines << "Content-Length: " + QByteArray::number(bodySize);
  }
  return lines;
}

// 300, 304 and 305 are never followed; they reach the caller as answers of their own.
bool isRedirect(int code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// A request of a redirect chain: a second request alike is a loop.
QString chainEntry(THttpRequest method, const QString &address) {
  // The method is part of the key. So a POST to an address followed by a GET to the same address
  // is not taken for a loop.
  return (method == THttpRequest::Post ? QStringLiteral("POST ") : QStringLiteral("GET ")) + address;
}

// Qt reads a connection that the server reset as one it closed, and closes
// its descriptor then. A second descriptor of the connection keeps its state
// to be asked: a reset leaves it closed, where the server's close leaves it
// waiting for this side's. -1 where that cannot be told.
int watchForReset(qintptr descriptor) {
#ifdef Q_OS_LINUX
  // F_DUPFD_CLOEXEC takes the lowest free descriptor and closes it on exec. A failure gives -1,
  // the same as the non-Linux branch.
  return descriptor < 0 ? -1 : ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
#else
  Q_UNUSED(descriptor);
  return -1;
#endif
}

void stopWatching(int &watch) {
#ifdef Q_OS_LINUX
  // Closing the duplicate ends only this watch; Qt's own descriptor is separate.
  if (watch >= 0) ::close(watch);
#endif
  watch = -1;
}

bool wasReset(int watch) {
#ifdef Q_OS_LINUX
  tcp_info info{};
  socklen_t size = sizeof info;
  // A failed getsockopt, or no watch at all, counts as no reset. The verdict is then left to the
  // answer's phase in socketClosed.
  return watch >= 0 && ::getsockopt(watch, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE;
#else
  Q_UNUSED(watch);
  return false;
#endif
}

}  // namespace

// ---------------------------------------------------------------------------
// THttpCli

struct THttpCli::Fetch {
  QEventLoop loop;
  // Identifies the request this wait belongs to; deliverDone fills only the Fetch whose serial
  // matches.
  quint64 serial = 0;
  bool done = false;  // stays false when the client is destroyed meanwhile
  // Copied from the client in deliverDone before OnRequestDone runs, since that handler may delete
  // the client or start another request.
  int code = 0;
  QString text;
  THttpError error = THttpError::None;
};

namespace {

// Read only by the constructor, so SetDefaultTimeouts affects clients made afterwards, not
// existing ones.
int defaultIdleTimeout = THttpCli::DefaultIdleTimeout;
int defaultDeadline = THttpCli::DefaultDeadline;
// The low-speed window is cut into this many steps: a LowSpeedTime of 6000 gives a 500 ms step
// timer.
constexpr int kLowSpeedSteps = 12;

}  // namespace

void THttpCli::SetDefaultTimeouts(int idleTimeout, int deadline) {
  defaultIdleTimeout = idleTimeout;
  defaultDeadline = deadline;
}

THttpCli::THttpCli(QObject *owner)
    : QObject(owner),
      IdleTimeout(defaultIdleTimeout),
      Deadline(defaultDeadline),
      idle_(new QTimer(this)),
      deadline_(new QTimer(this)),
      lowSpeed_(new QTimer(this)) {
  // Idle and deadline share one handler. The Running check makes a time-out count only while a
  // request runs, not once it is Ending.
  for (QTimer *timer : {idle_, deadline_}) {
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] {
      if (state_ == State::Running) endRequest(THttpError::Timeout, 0, QStringLiteral("Connection timed out"));
    });
  }
  // lowSpeed_ is not single-shot: it ticks every step until endRequest stops it.
  connect(lowSpeed_, &QTimer::timeout, this, &THttpCli::lowSpeedStep);
}

THttpCli::~THttpCli() {
  // A blocking fetch waiting on this client wakes with done still false and raises its own
  // exception. releaseSocket disconnects the socket, so none of its signals reach the object being
  // destroyed.
  if (fetch_) fetch_->loop.quit();
  releaseSocket();
}

void THttpCli::StartGet() { start(THttpRequest::Get); }
void THttpCli::StartPost() { start(THttpRequest::Post); }
void THttpCli::FetchGet() { fetch(THttpRequest::Get); }
void THttpCli::FetchPost() { fetch(THttpRequest::Post); }

void THttpCli::start(THttpRequest type) {
  // Ending counts as busy: a request that has ended, but whose OnRequestDone is still queued,
  // blocks a new start.
  if (state_ != State::Idle) throw EHttpBusy();
  // The serial tells this request's queued calls from those of an earlier request. A redirect
  // keeps the same serial.
  ++serial_;
  state_ = State::Running;
  rqType_ = type;
  // IdleTimeout and Deadline are read only here; socketReadable restarts the idle timer with the
  // interval set now.
  if (IdleTimeout > 0) idle_->start(IdleTimeout);
  if (Deadline > 0) deadline_->start(Deadline);
  lowSpeedSteps_.clear();
  stepBytes_ = 0;
  // qMax keeps a tiny LowSpeedTime from giving a 0 ms step: 5 / 12 is 0, which is raised to 1.
  if (LowSpeedBytes > 0 && LowSpeedTime > 0) lowSpeed_->start(qMax(1, LowSpeedTime / kLowSpeedSteps));
  code_ = 0;
  text_.clear();
  received_ = 0;
  error_ = THttpError::None;
  lastResponse_.clear();
  // The POST body is read once here and kept in body_, so a 307 or 308 can send it again.
  body_ = (type == THttpRequest::Post && PostStream) ? PostStream->readAll() : QByteArray();
  answerUrl_ = URL;
  chain_.clear();
  request(URL, type);
}

void THttpCli::request(const QString &url, THttpRequest method) {
  method_ = method;
  commandSent_ = false;
  // Each address starts from a fresh answer state. received_ and the timers carry over, so the
  // body cap and the time-outs span the chain.
  phase_ = Phase::Status;
  in_.clear();
  headBytes_ = 0;
  interim_ = false;
  chunked_ = false;
  length_ = -1;
  left_ = 0;
  holding_ = false;
  heldHead_.clear();
  location_.clear();

  Target target;
  THttpError urlError = THttpError::None;
  QString urlText;
  // A bad URL still ends through endRequest. Its OnRequestDone therefore follows from the event
  // loop, never from inside the starting call.
  if (!requestTarget(url, target, urlError, urlText)) {
    endRequest(urlError, 0, urlText);
    return;
  }
  if (target.https && !QSslSocket::supportsSsl()) {
    endRequest(THttpError::TlsFailed, 0, QStringLiteral("SSL handshake failed"));
    return;
  }

  const QByteArray body = method == THttpRequest::Post ? body_ : QByteArray();
  const QList<QByteArray> head = requestHead(target, method, Reference, NoCache, body.size());
  command_.clear();
  for (const QByteArray &line : head) command_ << text::fromBytes(line);
  // request_ holds the exact bytes to write. command_ holds the same head as text for OnCommand,
  // without the body.
  request_ = head.join("\r\n") + "\r\n\r\n" + body;

  // Posted before the request reaches the network, so it comes before any
  // event of the answer.
  const quint64 serial = serial_;
  QMetaObject::invokeMethod(
      this, [this, serial] { sendCommand(serial); }, Qt::QueuedConnection);

  // Each address gets a new socket with no proxy; on a redirect, the old socket was released
  // before this call.
  QSslSocket *tls = target.https ? new QSslSocket : nullptr;
  socket_ = tls ? tls : new QTcpSocket;
  socket_->setProxy(QNetworkProxy::NoProxy);
  const auto send = [this] {
    socket_->write(request_);
    request_.clear();
  };
  // On TLS the request is written once the handshake has finished, on plain TCP once the
  // connection is up. Either way request_ is cleared after the write.
  if (tls)
    connect(tls, &QSslSocket::encrypted, this, send);
  else
    connect(socket_, &QTcpSocket::connected, this, send);
  // The reset watch is taken on connect, while Qt's descriptor is open and valid.
  connect(socket_, &QTcpSocket::connected, this, [this] { resetWatch_ = watchForReset(socket_->socketDescriptor()); });
  connect(socket_, &QTcpSocket::readyRead, this, [this] { socketReadable(); });
  connect(socket_, &QTcpSocket::disconnected, this, [this] { socketClosed(); });
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { socketFailed(e); });
  // A connection that fails at once may end the request inside this call.
  if (tls)
    tls->connectToHostEncrypted(target.host, target.port);
  else
    socket_->connectToHost(target.host, target.port);
}

// Callers check this after every handler call, since a handler may cancel the request or delete
// the client.
bool THttpCli::running(const QPointer<THttpCli> &self, quint64 serial) const {
  return self && serial_ == serial && state_ == State::Running;
}

void THttpCli::sendCommand(quint64 serial) {
  // Runs at most once per address: from the queued call posted by request, or from the first
  // readyRead if that comes first. So the head is always told before any answer event.
  if (serial != serial_ || state_ != State::Running || commandSent_) return;
  commandSent_ = true;
  if (!OnCommand) return;
  QPointer<THttpCli> self(this);
  const QStringList lines = command_;
  for (const QString &line : lines) {
    OnCommand(this, line);
    if (!running(self, serial)) return;
  }
}

void THttpCli::socketReadable() {
  if (!socket_) return;
  // Restarting only an active timer keeps an IdleTimeout of 0 switched off. start() without an
  // argument reuses the interval set when the request began.
  if (idle_->isActive()) idle_->start();
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  sendCommand(serial);
  if (!running(self, serial)) return;
  const QByteArray arrived = socket_->readAll();
  stepBytes_ += arrived.size();
  in_ += arrived;
  qsizetype at = 0;
  for (;;) {
    // A body with no length (left_ -1) takes everything that arrived; otherwise at most left_ is
    // taken. Example: left_ 10 with 25 bytes waiting passes 10 and keeps 15 for the chunk framing.
    if (phase_ == Phase::Body || phase_ == Phase::ChunkData) {
      qsizetype n = in_.size() - at;
      if (phase_ == Phase::ChunkData || length_ >= 0) n = qMin<qint64>(n, left_);
      if (n > 0) {
        const QByteArray chunk = in_.mid(at, n);
        at += n;
        left_ -= n;
        if (!bodyData(chunk.constData(), chunk.size())) return;
      }
      if (phase_ == Phase::ChunkData && left_ == 0) {
        phase_ = Phase::ChunkEnd;
        continue;
      }
      if (phase_ == Phase::Body && length_ >= 0 && left_ == 0) {
        endRequest(THttpError::None, code_, text_);
        return;
      }
      break;
    }
    const bool inHead = phase_ == Phase::Status || phase_ == Phase::Headers || phase_ == Phase::Trailers;
    const qsizetype eol = in_.indexOf('\n', at);
    if (eol < 0) {
      // No full line has arrived yet. The partial line counts against kMaxHeadBytes, added to the
      // head so far while in the head, so an endless line with no newline is stopped.
      if ((inHead ? headBytes_ : 0) + in_.size() - at > kMaxHeadBytes) {
        endRequest(THttpError::InvalidResponse, 0, QStringLiteral("Invalid response from server"));
        return;
      }
      break;
    }
    QByteArray line = in_.mid(at, eol - at);
    at = eol + 1;
    // Lines may end in LF or CRLF; the head count adds 2 per line either way.
    if (line.endsWith('\r')) line.chop(1);
    if (inHead) {
      headBytes_ += line.size() + 2;
      if (headBytes_ > kMaxHeadBytes) {
        endRequest(THttpError::InvalidResponse, 0, QStringLiteral("Invalid response from server"));
        return;
      }
    }
    // A line handler returns false once it has ended the request or begun a redirect. After that,
    // in_ and the phase belong to a new state and must not be touched.
    const bool goOn = phase_ == Phase::Status    ? statusLine(line)
                      : phase_ == Phase::Headers ? headerLine(line)
                                                 : chunkLine(line);
    if (!goOn) return;
  }
  // Bytes are dropped only once the loop is done; a partial line stays in in_ for the next
  // arrival.
  in_.remove(0, at);
}

bool THttpCli::statusLine(const QByteArray &line) {
  // Example: "HTTP/1.1 200 OK" has its space at 8 and three digits up to 12, where a space stands,
  // giving code 200 and phrase "OK". "HTTP/1.1 2000" has a digit at 12 and is refused.
  const qsizetype space = line.indexOf(' ');
  qsizetype end = space + 1;
  while (end < line.size() && end - space <= 3 && std::isdigit(uchar(line.at(end)))) ++end;
  const bool valid =
      line.startsWith("HTTP/") && space > 0 && end - space == 4 && (end == line.size() || line.at(end) == ' ');
  if (!valid) {
    endRequest(THttpError::InvalidResponse, 0, QStringLiteral("Invalid response from server"));
    return false;
  }
  const int code = line.mid(space + 1, 3).toInt();
  phase_ = Phase::Headers;
  // An interim answer (100 Continue) is passed over; the final one follows.
  interim_ = code >= 100 && code < 200;
  if (interim_) return true;
  code_ = code;
  text_ = reasonPhrase(line.mid(end + 1));
  // When redirects are allowed, a 3xx head is held back silently until its end shows whether a
  // Location came. With MaxRedirects 0 it is reported like any other answer.
  holding_ = MaxRedirects > 0 && isRedirect(code);
  if (holding_) return true;
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  if (OnHeaderBegin) OnHeaderBegin(this);
  return running(self, serial);
}

bool THttpCli::headerLine(const QByteArray &line) {
  // A blank line ends the head, that of an interim answer included.
  if (line.isEmpty()) return headEnded();
  if (interim_) return true;
  const qsizetype colon = line.indexOf(':');
  // A line without a colon becomes a name equal to the whole line, lowercased, with an empty
  // value.
  const QByteArray name = line.left(colon).trimmed().toLower();
  const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
  if (name == "transfer-encoding" && value.toLower().contains("chunked")) chunked_ = true;
  if (name == "content-length") {
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // Only plain digits count: "+5", "-1" or "abc" leave the length unknown (-1), so the body is
    // read up to the close. A later Content-Length replaces an earlier one.
    length_ = ok && n >= 0 && std::isdigit(uchar(value.at(0))) ? n : -1;
  }
  if (holding_) {
    // The first Location wins. Every line is kept, so it can still be told if no Location comes.
    if (name == "location" && location_.isEmpty()) location_ = value;
    heldHead_ << line;
    return true;
  }
  lastResponse_ = text::fromBytes(line);
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  if (OnHeaderData) OnHeaderData(this);
  return running(self, serial);
}

bool THttpCli::headEnded() {
  // After an interim answer the parser expects another status line.
  if (interim_) {
    interim_ = false;
    phase_ = Phase::Status;
    return true;
  }
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  if (holding_) {
    // Returning false stops socketReadable, whose buffer the new request has already cleared.
    if (!location_.isEmpty()) {
      redirect();
      return false;
    }
    // No Location: the redirect is the answer, and its head is told now.
    holding_ = false;
    if (OnHeaderBegin) OnHeaderBegin(this);
    // The held lines are told in the order they arrived, with a running check before each one,
    // because a handler may cancel.
    for (const QByteArray &line : std::exchange(heldHead_, {})) {
      if (!running(self, serial)) return false;
      lastResponse_ = text::fromBytes(line);
      if (OnHeaderData) OnHeaderData(this);
    }
    if (!running(self, serial)) return false;
  }
  if (OnHeaderEnd) OnHeaderEnd(this);
  if (!running(self, serial)) return false;
  if (OnDocBegin) OnDocBegin(this);
  if (!running(self, serial)) return false;
  // 204 and 304 end here whatever length they announce, as does a non-chunked length of 0. A
  // chunked body takes precedence over any Content-Length.
  if (code_ == 204 || code_ == 304 || (!chunked_ && length_ == 0)) {
    endRequest(THttpError::None, code_, text_);
    return false;
  }
  phase_ = chunked_ ? Phase::ChunkSize : Phase::Body;
  // For a body read up to the close, left_ is -1, and socketReadable then does not cap the read.
  left_ = length_;
  return true;
}

void THttpCli::redirect() {
  // Only a request that a redirect answered joins the chain, so a request
  // that follows none pays nothing for it.
  const QString here = webaddress::resolve(answerUrl_, QString());
  chain_ << chainEntry(method_, here.isEmpty() ? answerUrl_ : here);
  const QString next = webaddress::resolve(answerUrl_, text::fromBytes(location_));
  // Example: a POST answered by 302 goes on as a GET; a POST answered by 307 stays a POST and
  // request() sends body_ again; a 303 always turns into a GET.
  const bool asGet = code_ == 303 || ((code_ == 301 || code_ == 302) && method_ == THttpRequest::Post);
  const THttpRequest method = asGet ? THttpRequest::Get : method_;
  if (next.isEmpty()) {
    endRequest(THttpError::BadRedirect, 0, QStringLiteral("Redirect to an address that cannot be fetched"));
  } else if (chain_.contains(chainEntry(method, next))) {
    endRequest(THttpError::RedirectLoop, 0, QStringLiteral("Redirect loop"));
  } else if (chain_.size() > MaxRedirects) {
    endRequest(THttpError::TooManyRedirects, 0, QStringLiteral("Too many redirects"));
  } else {
    // The old socket goes before request builds a new one. ResponseCode reads 0 while the next
    // answer is awaited.
    releaseSocket();
    code_ = 0;
    text_.clear();
    answerUrl_ = next;
    request(next, method);
  }
}

// A line of a chunked body's framing: a chunk's size, the line end after its
// data, or a trailer line.
bool THttpCli::chunkLine(const QByteArray &line) {
  // After a chunk's data only an empty line may come; anything else is a broken chunked body.
  if (phase_ == Phase::ChunkEnd) {
    if (!line.isEmpty()) {
      endRequest(THttpError::InvalidResponse, 0, QStringLiteral("Invalid response from server"));
      return false;
    }
    phase_ = Phase::ChunkSize;
    return true;
  }
  if (phase_ == Phase::Trailers) {
    // Trailer lines are read and dropped; they count against kMaxHeadBytes together with the head.
    if (!line.isEmpty()) return true;
    endRequest(THttpError::None, code_, text_);
    return false;
  }
  // Chunk extensions after ';' are ignored: "1a;x=y" gives 26 bytes, and "0" moves on to the
  // trailers. A size too large for qint64 fails toLongLong and is refused.
  const qsizetype semicolon = line.indexOf(';');
  const QByteArray size = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
  const bool hex =
      !size.isEmpty() && std::all_of(size.begin(), size.end(), [](char c) { return std::isxdigit(uchar(c)); });
  bool ok = false;
  const qint64 n = hex ? size.toLongLong(&ok, 16) : -1;
  if (!ok) {
    endRequest(THttpError::InvalidResponse, 0, QStringLiteral("Invalid response from server"));
    return false;
  }
  left_ = n;
  phase_ = n == 0 ? Phase::Trailers : Phase::ChunkData;
  return true;
}

bool THttpCli::bodyData(const char *data, qsizetype len) {
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  // Example: MaxBodyBytes 100, 90 bytes received and 25 arriving: 10 are written and told, then
  // the request ends as BodyTooLarge with 404 and the cancel text.
  const bool over = MaxBodyBytes > 0 && received_ + len > MaxBodyBytes;
  if (over) len = MaxBodyBytes - received_;
  if (len > 0) {
    // If BodyStream writes short, the request ends before OnDocData sees the bytes, and received_
    // is not advanced.
    if (BodyStream && BodyStream->write(data, len) != len) {
      endRequest(THttpError::WriteFailed, 0, QStringLiteral("Unable to store the document"));
      return false;
    }
    received_ += len;
    if (OnDocData) OnDocData(this, data, len);
    if (!running(self, serial)) return false;
  }
  if (over) {
    endRequest(THttpError::BodyTooLarge, 404, AbortedText);
    return false;
  }
  return true;
}

void THttpCli::socketClosed() {
  if (!socket_ || state_ != State::Running) return;
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  // Kept so the check after parsing can tell whether the last bytes replaced the socket.
  const QTcpSocket *socket = socket_;
  // Bytes still buffered are parsed first, so an answer whose last part arrives with the close is
  // completed rather than cut off.
  if (socket_->bytesAvailable() > 0) socketReadable();
  // What was left may have been a redirect, whose request is on its way now.
  if (!running(self, serial) || socket_ != socket) return;
  // A reset fails even a body read to the close. Only a body with no length ends well at the
  // close; in any other phase the answer was cut short.
  if (wasReset(resetWatch_))
    endRequest(THttpError::ConnectionReset, 0, QStringLiteral("Connection reset by server"));
  else if (phase_ == Phase::Body && length_ < 0)
    endRequest(THttpError::None, code_, text_);
  else
    endRequest(THttpError::ConnectionClosed, 0, QStringLiteral("Connection closed by server"));
}

void THttpCli::socketFailed(int error) {
  if (!socket_ || state_ != State::Running) return;
  const auto e = QAbstractSocket::SocketError(error);
  // Qt also reports the peer's close as this error. It goes through socketClosed, so a body read
  // to the close still succeeds.
  if (e == QAbstractSocket::RemoteHostClosedError) {
    socketClosed();
    return;
  }
  QString text;
  const THttpError failure = failureOf(e, text);
  endRequest(failure, 0, text);
}

void THttpCli::endRequest(THttpError error, int code, const QString &text) {
  // The socket is released and the timers stopped first, so none of their signals act on a request
  // that has ended.
  releaseSocket();
  idle_->stop();
  deadline_->stop();
  lowSpeed_->stop();
  error_ = error;
  code_ = code;
  text_ = text;
  // Ending lasts until deliverDone runs: Busy stays true and CancelRequest does nothing until
  // then.
  state_ = State::Ending;
  const quint64 serial = serial_;
  QMetaObject::invokeMethod(
      this, [this, serial] { deliverDone(serial); }, Qt::QueuedConnection);
}

// The socket may be inside one of its own signals: it is closed now and
// deleted from the event loop, and nothing of it reaches this client again.
void THttpCli::releaseSocket() {
  stopWatching(resetWatch_);
  if (!socket_) return;
  QTcpSocket *socket = socket_;
  socket_ = nullptr;
  request_.clear();
  // Disconnecting before abort keeps the disconnected and error signals that abort can emit from
  // reentering this client.
  disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
}

// The window is judged only once it has run whole, so a request is never
// ended for its first moments.
void THttpCli::lowSpeedStep() {
  if (state_ != State::Running) return;
  // Each tick stores the bytes of the step that just ended; socketReadable adds to stepBytes_.
  lowSpeedSteps_.append(stepBytes_);
  stepBytes_ = 0;
  if (lowSpeedSteps_.size() < kLowSpeedSteps) return;
  // Example: LowSpeedBytes 1000 and LowSpeedTime 6000. From the twelfth 500 ms tick on, the last
  // twelve steps (6 s) are summed, and fewer than 1000 bytes end the request with Timeout.
  if (lowSpeedSteps_.size() > kLowSpeedSteps) lowSpeedSteps_.removeFirst();
  qint64 inWindow = 0;
  for (qint64 bytes : lowSpeedSteps_) inWindow += bytes;
  if (inWindow < LowSpeedBytes) endRequest(THttpError::Timeout, 0, QStringLiteral("Connection timed out"));
}

void THttpCli::CancelRequest() {
  if (state_ != State::Running) return;
  // Code 404 makes a cancelled FetchGet or FetchPost raise EHttpException rather than
  // ESocketException.
  endRequest(THttpError::Aborted, 404, AbortedText);
}

void THttpCli::deliverDone(quint64 serial) {
  if (serial != serial_ || state_ != State::Ending) return;
  // Idle is set before OnRequestDone, so the handler can start the next request on this client.
  state_ = State::Idle;
  // Only the fetch waiting for this serial is filled and woken.
  Fetch *waiting = (fetch_ && fetch_->serial == serial) ? fetch_ : nullptr;
  if (waiting) {
    waiting->done = true;
    waiting->code = code_;
    waiting->text = text_;
    waiting->error = error_;
  }
  if (OnRequestDone) OnRequestDone(this, rqType_, error_);
  // The client may be gone now; the fetch state lives on the caller's stack.
  if (waiting) waiting->loop.quit();
}

void THttpCli::fetch(THttpRequest type) {
  // state lives on this stack frame. fetch_ points at it only during exec, and the previous waiter
  // is put back afterwards, so nested fetches unwind in order.
  Fetch state;
  // start throws EHttpBusy before anything is set. Even a failure inside start arrives through the
  // queued deliverDone, which cannot run before exec.
  start(type);
  state.serial = serial_;
  Fetch *outer = fetch_;
  fetch_ = &state;
  QPointer<THttpCli> self(this);
  state.loop.exec();
  // If the client was destroyed during the loop, its members must not be touched.
  if (self) fetch_ = outer;
  if (!state.done)
    throw ESocketException(THttpError::NetworkError, QStringLiteral("HTTP client destroyed during the request"));
  // The status is checked first, so a cancel or the body cap (both 404) raise EHttpException. An
  // answer below 400, a 3xx included, returns normally.
  if (state.code >= 400) throw EHttpException(state.code, state.text);
  if (state.error != THttpError::None) throw ESocketException(state.error, state.text);
}
