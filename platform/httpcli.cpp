#include "httpcli.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <vector>

#include "text.h"

// ---------------------------------------------------------------------------
// Exceptions

EHttpException::EHttpException(int status, const QString &message)
    : status_(status), message_(message), what_(message.toUtf8()) {}

EHttpBusy::EHttpBusy() : EHttpException(0, QStringLiteral("HTTP client is busy with another request")) {}

ESocketException::ESocketException(THttpError error, const QString &message)
    : error_(error), message_(message), what_(message.toUtf8()) {}

const QString THttpCli::AbortedText = QStringLiteral("Connection aborted on request");

namespace {

// Qt queues the requests of one access manager that go to the same server
// (a few connections per server). Our clients each stand for one connection
// of their own, so a manager takes at most one running request per server;
// the pool hands out managers accordingly and keeps a few idle ones.
class AccessPool : public QObject {
 public:
  using QObject::QObject;

  static AccessPool *instance() {
    static QPointer<AccessPool> pool;
    if (!pool) pool = new AccessPool(QCoreApplication::instance());
    return pool;
  }

  QNetworkAccessManager *take(const QString &key) {
    for (Entry &e : entries_) {
      if (!e.busy.contains(key)) {
        e.busy.insert(key);
        return e.manager;
      }
    }
    auto *manager = new QNetworkAccessManager(this);
    manager->setProxy(QNetworkProxy::NoProxy);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setStrictTransportSecurityEnabled(false);
    entries_.push_back({manager, {key}});
    return manager;
  }

  void give(QNetworkAccessManager *manager, const QString &key) {
    int idle = 0;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->manager == manager) it->busy.remove(key);
      if (!it->busy.isEmpty()) continue;
      if (++idle > kMaxIdle) {
        it->manager->deleteLater();
        entries_.erase(it);
        return;
      }
    }
  }

 private:
  static constexpr int kMaxIdle = 4;
  struct Entry {
    QNetworkAccessManager *manager;
    QSet<QString> busy;
  };
  std::vector<Entry> entries_;
};

bool isSchemeChar(QChar c, bool first) {
  const char16_t u = c.unicode();
  const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (first) return alpha;
  return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

bool isSchemeName(QStringView name) {
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (!isSchemeChar(name.at(i), i == 0)) return false;
  return true;
}

// The scheme of url, or empty when it has none. "name:8080/..." is a host
// and port, not a scheme.
QString schemeOf(const QString &url) {
  const qsizetype colon = url.indexOf(u':');
  if (colon <= 0 || !isSchemeName(QStringView(url).left(colon))) return {};
  if (url.mid(colon, 3) == QLatin1String("://")) return url.left(colon);
  qsizetype i = colon + 1;
  while (i < url.size() && url.at(i).isDigit()) ++i;
  const bool port = i > colon + 1 && (i == url.size() || url.at(i) == u'/' || url.at(i) == u'?');
  return port ? QString() : url.left(colon);
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Percent-encodes every byte that may not stand in a URL, so that QUrl keeps
// the bytes of the text (Latin-1) instead of re-encoding them as UTF-8.
QByteArray encodeUrlBytes(const QByteArray &raw) {
  static const QByteArray allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=";
  QByteArray out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw.at(i);
    const bool escape = c == '%' && i + 2 < raw.size() && isHex(raw.at(i + 1)) && isHex(raw.at(i + 2));
    if (escape || allowed.contains(c)) {
      out += c;
    } else {
      out += '%';
      out += QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
    }
  }
  return out;
}

// The URL to fetch, or an error and its text.
QUrl requestUrl(const QString &typed, THttpError &error, QString &text) {
  QString url = typed;
  const QString scheme = schemeOf(url);
  if (scheme.isEmpty()) {
    url.prepend(QLatin1String("http://"));
  } else if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
             scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    error = THttpError::UnsupportedProtocol;
    text = QStringLiteral("Unsupported protocol");
    return {};
  }
  const QUrl result = QUrl::fromEncoded(encodeUrlBytes(text::toBytes(url)), QUrl::TolerantMode);
  if (!result.isValid() || result.host().isEmpty()) {
    error = THttpError::BadUrl;
    text = QStringLiteral("Invalid URL");
    return {};
  }
  error = THttpError::None;
  return result;
}

// Errors that only say which status the server sent.
bool isStatusError(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
      return true;
    default:
      return false;
  }
}

THttpError localError(QNetworkReply::NetworkError e, QString &text) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
      text = QStringLiteral("Connection refused");
      return THttpError::ConnectionRefused;
    case QNetworkReply::HostNotFoundError:
      text = QStringLiteral("Host not found");
      return THttpError::HostNotFound;
    case QNetworkReply::RemoteHostClosedError:
      text = QStringLiteral("Connection closed by server");
      return THttpError::ConnectionClosed;
    case QNetworkReply::TimeoutError:
      text = QStringLiteral("Connection timed out");
      return THttpError::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
      text = QStringLiteral("SSL handshake failed");
      return THttpError::TlsFailed;
    case QNetworkReply::ProtocolFailure:
      text = QStringLiteral("Invalid response from server");
      return THttpError::InvalidResponse;
    default:
      text = QStringLiteral("Network error");
      return THttpError::NetworkError;
  }
}

// The request line and the header lines this client sets, for OnCommand.
QStringList requestHead(const QUrl &url, const QNetworkRequest &request, THttpRequest type) {
  QString target = QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
  if (target.isEmpty()) target = QStringLiteral("/");
  QString host = url.host(QUrl::FullyEncoded);
  if (host.contains(u':')) host = u'[' + host + u']';
  if (url.port() >= 0) host += u':' + QString::number(url.port());
  QStringList lines;
  lines << (type == THttpRequest::Post ? QStringLiteral("POST ") : QStringLiteral("GET ")) + target +
               QStringLiteral(" HTTP/1.1");
  lines << QStringLiteral("Host: ") + host;
  for (const QByteArray &name : request.rawHeaderList())
    lines << QString::fromLatin1(name + ": " + request.rawHeader(name));
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------
// THttpCli

struct THttpCli::Fetch {
  QEventLoop loop;
  quint64 serial = 0;
  bool done = false;  // stays false when the client is destroyed meanwhile
  int code = 0;
  QString text;
  THttpError error = THttpError::None;
};

THttpCli::THttpCli(QObject *owner) : QObject(owner) {}

THttpCli::~THttpCli() {
  if (fetch_) fetch_->loop.quit();
  releaseReply();
}

void THttpCli::StartGet() { start(THttpRequest::Get); }
void THttpCli::StartPost() { start(THttpRequest::Post); }
void THttpCli::FetchGet() { fetch(THttpRequest::Get); }
void THttpCli::FetchPost() { fetch(THttpRequest::Post); }

void THttpCli::start(THttpRequest type) {
  if (state_ != State::Idle) throw EHttpBusy();
  ++serial_;
  state_ = State::Running;
  rqType_ = type;
  code_ = 0;
  text_.clear();
  received_ = 0;
  error_ = THttpError::None;
  lastResponse_.clear();
  headersSeen_ = false;
  commandSent_ = false;

  const QByteArray body = (type == THttpRequest::Post && PostStream) ? PostStream->readAll() : QByteArray();
  THttpError urlError;
  QString urlText;
  const QUrl url = requestUrl(URL, urlError, urlText);
  if (urlError != THttpError::None) {
    endRequest(urlError, 0, urlText);
    return;
  }

  const QNetworkRequest request = buildRequest(url, type);
  command_ = requestHead(url, request, type);

  // Posted before the request reaches the network, so it comes before any
  // event of the answer.
  const quint64 serial = serial_;
  QMetaObject::invokeMethod(this, [this, serial] { sendCommand(serial); }, Qt::QueuedConnection);

  const QString host = url.host(QUrl::FullyEncoded);
  const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  connectionKey_ = url.scheme().toLower() + QLatin1String("://") + host + u':' +
                   QString::number(url.port(https ? 443 : 80));
  manager_ = AccessPool::instance()->take(connectionKey_);
  reply_ = type == THttpRequest::Post ? manager_->post(request, body) : manager_->get(request);
  connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
    if (!headersSeen_) headersArrived();
  });
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    QPointer<THttpCli> self(this);
    const quint64 serial = serial_;
    if (!headersSeen_) headersArrived();
    if (running(self, serial)) readBody();
  });
  connect(reply_, &QNetworkReply::finished, this, [this] { replyFinished(); });
}

QNetworkRequest THttpCli::buildRequest(const QUrl &url, THttpRequest type) const {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible)");
  request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
  request.setRawHeader("Accept-Encoding", "identity");
  if (!Reference.isEmpty()) request.setRawHeader("Referer", text::toBytes(Reference));
  if (NoCache) request.setRawHeader("Pragma", "no-cache");
  if (type == THttpRequest::Post) request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
  request.setRawHeader("Connection", "close");
  return request;
}

bool THttpCli::running(const QPointer<THttpCli> &self, quint64 serial) const {
  return self && serial_ == serial && state_ == State::Running;
}

void THttpCli::sendCommand(quint64 serial) {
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

void THttpCli::headersArrived() {
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  sendCommand(serial);
  if (!running(self, serial)) return;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return;
  headersSeen_ = true;
  code_ = status.toInt();
  text_ = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  const QList<QNetworkReply::RawHeaderPair> headers = reply_->rawHeaderPairs();

  if (OnHeaderBegin) OnHeaderBegin(this);
  if (!running(self, serial)) return;
  for (const auto &h : headers) {
    lastResponse_ = text::fromBytes(h.first + ": " + h.second);
    if (OnHeaderData) OnHeaderData(this);
    if (!running(self, serial)) return;
  }
  if (OnHeaderEnd) OnHeaderEnd(this);
  if (!running(self, serial)) return;
  if (OnDocBegin) OnDocBegin(this);
}

void THttpCli::readBody() {
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  while (running(self, serial) && reply_->bytesAvailable() > 0) {
    QByteArray chunk = reply_->read(reply_->bytesAvailable());
    const bool over = MaxBodyBytes > 0 && received_ + chunk.size() > MaxBodyBytes;
    if (over) chunk.truncate(MaxBodyBytes - received_);
    if (!chunk.isEmpty()) {
      if (BodyStream && BodyStream->write(chunk) != chunk.size()) {
        endRequest(THttpError::WriteFailed, 0, QStringLiteral("Unable to store the document"));
        return;
      }
      received_ += chunk.size();
      if (OnDocData) OnDocData(this, chunk.constData(), chunk.size());
      if (!running(self, serial)) return;
    }
    if (over) {
      endRequest(THttpError::BodyTooLarge, 404, AbortedText);
      return;
    }
  }
}

void THttpCli::replyFinished() {
  QPointer<THttpCli> self(this);
  const quint64 serial = serial_;
  if (!headersSeen_) headersArrived();
  if (!running(self, serial)) return;
  readBody();
  if (!running(self, serial)) return;
  const QNetworkReply::NetworkError e = reply_->error();
  if (e == QNetworkReply::NoError || (headersSeen_ && isStatusError(e))) {
    endRequest(THttpError::None, code_, text_);
    return;
  }
  QString text;
  const THttpError error = localError(e, text);
  endRequest(error, 0, text);
}

void THttpCli::endRequest(THttpError error, int code, const QString &text) {
  releaseReply();
  error_ = error;
  code_ = code;
  text_ = text;
  state_ = State::Ending;
  const quint64 serial = serial_;
  QMetaObject::invokeMethod(this, [this, serial] { deliverDone(serial); }, Qt::QueuedConnection);
}

void THttpCli::releaseReply() {
  if (reply_) {
    // abort() reports finished at once; nothing of this reply may reach us now.
    disconnect(reply_, nullptr, this, nullptr);
    if (reply_->isRunning()) reply_->abort();
    reply_->deleteLater();
  }
  reply_ = nullptr;
  if (manager_) AccessPool::instance()->give(manager_, connectionKey_);
  manager_ = nullptr;
}

void THttpCli::CancelRequest() {
  if (state_ != State::Running) return;
  endRequest(THttpError::Aborted, 404, AbortedText);
}

void THttpCli::deliverDone(quint64 serial) {
  if (serial != serial_ || state_ != State::Ending) return;
  state_ = State::Idle;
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
  Fetch state;
  start(type);
  state.serial = serial_;
  Fetch *outer = fetch_;
  fetch_ = &state;
  QPointer<THttpCli> self(this);
  state.loop.exec();
  if (self) fetch_ = outer;
  if (!state.done)
    throw ESocketException(THttpError::NetworkError, QStringLiteral("HTTP client destroyed during the request"));
  if (state.code >= 400) throw EHttpException(state.code, state.text);
  if (state.error != THttpError::None) throw ESocketException(state.error, state.text);
}

// ---------------------------------------------------------------------------
// SplitUrl

void THttpCli::SplitUrl(const QString &url, QString &proto, QString &user, QString &pass, QString &host,
                        QString &port, QString &path) {
  proto = QStringLiteral("http");
  user.clear();
  pass.clear();
  host.clear();
  port.clear();
  path.clear();

  QString rest = url;
  const qsizetype sep = url.indexOf(QLatin1String("://"));
  if (sep >= 0 && isSchemeName(QStringView(url).left(sep))) {
    proto = url.left(sep);
    rest = url.mid(sep + 3);
  }

  qsizetype end = 0;
  while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?' && rest.at(end) != u'#') ++end;
  if (end < rest.size() && rest.at(end) == u'/') path = rest.mid(end);
  QString authority = rest.left(end);

  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    const QString info = authority.left(at);
    authority = authority.mid(at + 1);
    const qsizetype colon = info.indexOf(u':');
    user = colon < 0 ? info : info.left(colon);
    if (colon >= 0) pass = info.mid(colon + 1);
  }

  const qsizetype colon = authority.lastIndexOf(u':');
  if (colon >= 0 && !authority.mid(colon).contains(u']')) {
    host = authority.left(colon);
    port = authority.mid(colon + 1);
  } else {
    host = authority;
  }
}
