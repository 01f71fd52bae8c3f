/*
 * Wraps one HTTP client for a blocking GET into memory and turns its callbacks into signals. fetch
 * hands the client a local buffer, runs the request, then detaches the buffer and packs the body,
 * any cut at the cap and any caught exception into an Outcome. raiseFailure later turns that
 * exception into the user's error. refuseWhenBusy should be called first so that a second fetch
 * cannot swap buffers under a running one.
 */
#include "workbench/pagesource/sourcefetch.h"

#include <QBuffer>
#include <QPointer>

#include "platform/errors.h"

SourceFetch::SourceFetch(QObject *parent) : QObject(parent) {
  HttpGet = new THttpCli(this);
  HttpGet->setObjectName(QStringLiteral("HttpGet"));
  HttpGet->MaxBodyBytes = SourceBodyCap;
  HttpGet->MaxRedirects = THttpCli::PageRedirects;
  HttpGet->OnCommand = [this](THttpCli *, const QString &) { emit commandSent(); };
  HttpGet->OnDocData = [this](THttpCli *sender, const char *, qsizetype) {
    emit documentData(sender->ReceivedBytes());
  };
  HttpGet->OnRequestDone = [this](THttpCli *sender, THttpRequest, THttpError) {
    emit requestDone(sender->ResponseText());
  };
}

void SourceFetch::refuseWhenBusy() const {
  if (HttpGet->Busy()) throw AppError(EHttpBusy().message());
}

void SourceFetch::setUrl(const QString &url) { HttpGet->URL = url; }

SourceFetch::Outcome SourceFetch::fetch() {
  refuseWhenBusy();
  QBuffer body;
  body.open(QIODevice::WriteOnly);
  HttpGet->BodyStream = &body;
  // Handlers run during the blocking GET may delete this object; the guard tells us whether its
  // members can still be touched.
  const QPointer<SourceFetch> self(this);
  Outcome outcome;
  try {
    HttpGet->FetchGet();
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  if (!self) {
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return {};
  }
  // Detached before body is destroyed at return, so the client never keeps a pointer to a dead
  // buffer.
  HttpGet->BodyStream = nullptr;
  outcome.body = body.data();
  // At the cap the client cancels; what came is the source, not a failure.
  if (HttpGet->RequestError() == THttpError::BodyTooLarge) {
    outcome.cutAt = HttpGet->MaxBodyBytes;
    outcome.failure = nullptr;
  }
  return outcome;
}

void SourceFetch::abort() { HttpGet->CancelRequest(); }

void SourceFetch::Outcome::raiseFailure() const {
  if (!failure) return;
  // Only HTTP and socket exceptions become AppError; any other kind leaves this rethrown
  // unchanged.
  try {
    std::rethrow_exception(failure);
  } catch (const EHttpException &e) {
    throw AppError(e.message());
  } catch (const ESocketException &e) {
    throw AppError(e.message());
  }
}
