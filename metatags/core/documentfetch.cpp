#include "metatags/core/documentfetch.h"

#include "platform/catcherrors.h"

DocumentFetch::DocumentFetch(QObject *parent) : QObject(parent), Httpget(new THttpCli(this)) {
  Httpget->setObjectName(QStringLiteral("Httpget"));
  Httpget->MaxBodyBytes = MaxDocumentBytes;
  Httpget->OnHeaderBegin = [this](THttpCli *) { told([this] { HttpgetHeaderBegin(); }); };
  Httpget->OnDocData = [this](THttpCli *, const char *Buffer, qsizetype Len) {
    told([&] { HttpgetDocData(Buffer, Len); });
  };
  Httpget->OnRequestDone = [this](THttpCli *, THttpRequest, THttpError Error) {
    told([&] { HttpgetRequestDone(Error); });
  };
}

void DocumentFetch::told(const std::function<void()> &handler) {
  if (const std::optional<QString> error = catchErrors(handler)) emit errorRaised(*error);
}

void DocumentFetch::start(const QString &url) {
  // The body gathered so far belongs to the running fetch.
  if (Httpget->Busy()) throw EHttpBusy();
  body_.clear();
  Httpget->URL = url;
  Httpget->StartGet();
  emit statusChanged(QStringLiteral("Contacting...."));
}

void DocumentFetch::abort() { Httpget->CancelRequest(); }

void DocumentFetch::HttpgetHeaderBegin() { emit statusChanged(QStringLiteral("Connected")); }

void DocumentFetch::HttpgetDocData(const char *Buffer, qsizetype Len) {
  body_.append(Buffer, Len);
  emit statusChanged(QStringLiteral("Downloading: ") + QString::number(Httpget->ReceivedBytes()) +
                     QStringLiteral(" bites"));
}

void DocumentFetch::HttpgetRequestDone(THttpError Error) {
  const int code = Httpget->ResponseCode();
  const QString status = Error == THttpError::None && code >= 200 && code < 300
                             ? QStringLiteral("Done")
                             : QStringLiteral("Failed : ") + QString::number(code) + u' ' + Httpget->ResponseText();
  emit finished(std::exchange(body_, QByteArray()), status);
}
