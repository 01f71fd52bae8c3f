/*
 * Runs one HTTP GET at a time through its THttpCli and reports it by signals. The client's three
 * callbacks go through told into handlers: the header handler keeps the answer code and text, each
 * data block is appended to body_, and the done handler turns the outcome into a status and hands
 * the body over. start refuses while the client is busy and resets the per-fetch state before the
 * request goes out.
 */
#include "metatags/core/documentfetch.h"

#include "platform/catcherrors.h"

DocumentFetch::DocumentFetch(QObject *parent) : QObject(parent), Httpget(new THttpCli(this)) {
  Httpget->setObjectName(QStringLiteral("Httpget"));
  Httpget->MaxBodyBytes = MaxDocumentBytes;
  Httpget->MaxRedirects = THttpCli::PageRedirects;
  Httpget->OnHeaderBegin = [this](THttpCli *) { told([this] { HttpgetHeaderBegin(); }); };
  Httpget->OnDocData = [this](THttpCli *, const char *Buffer, qsizetype Len) {
    // told runs the handler before this callback returns, so Buffer and Len are captured by
    // reference.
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
  answerCode_ = 0;
  answerText_.clear();
  Httpget->URL = url;
  Httpget->StartGet();
  emit statusChanged(QStringLiteral("Contacting...."));
}

void DocumentFetch::abort() { Httpget->CancelRequest(); }

void DocumentFetch::HttpgetHeaderBegin() {
  answerCode_ = Httpget->ResponseCode();
  answerText_ = Httpget->ResponseText();
  emit statusChanged(QStringLiteral("Connected"));
}

void DocumentFetch::HttpgetDocData(const char *Buffer, qsizetype Len) {
  body_.append(Buffer, Len);
  emit statusChanged(QStringLiteral("Downloading: ") + QString::number(Httpget->ReceivedBytes()) +
                     QStringLiteral(" bites"));
}

// The client ends a document cut at the cap as if it had been aborted; the
// status tells the cut, and the server's own answer when that was no 2xx.
void DocumentFetch::HttpgetRequestDone(THttpError Error) {
  const bool cut = Error == THttpError::BodyTooLarge;
  // Example: a 200 answer cut at the cap counts as answered and gets the cut status; None with 404
  // gives "Failed : 404 " plus the reason text.
  const int code = cut ? answerCode_ : Httpget->ResponseCode();
  const bool answered = (Error == THttpError::None || cut) && code >= 200 && code < 300;
  QString status;
  if (answered && cut)
    status = QStringLiteral("Document cut at %1 bytes").arg(MaxDocumentBytes);
  else if (answered)
    status = QStringLiteral("Done");
  else
    status = QStringLiteral("Failed : ") + QString::number(code) + u' ' + (cut ? answerText_ : Httpget->ResponseText());
  // std::exchange hands the body over and leaves body_ empty.
  emit finished(std::exchange(body_, QByteArray()), status);
}
