#pragma once
// A CrawlClient the test drives by hand: each start is logged, and the test
// delivers the answer and the end of the request when it chooses. A cancel
// ends the request from the event loop, as the HTTP client does.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <utility>

#include "crawler/core/crawlclient.h"
#include "platform/httpcli.h"

class ScriptedClient : public CrawlClient {
 public:
  ScriptedClient(const QString &name, QStringList &log) : name_(name), log_(log) {}

  // The next start fails with this exception.
  enum class Failure { None, Http, Socket };
  Failure failNextStart = Failure::None;
  bool cancelFails = false;  // cancelRequest raises EHttpException and ends nothing

  void startGet(const QString &url) override {
    const Failure failure = std::exchange(failNextStart, Failure::None);
    if (failure == Failure::Http) throw EHttpException(0, "refused");
    if (failure == Failure::Socket) throw ESocketException(THttpError::HostNotFound, "Host not found");
    if (busy_) throw EHttpBusy();
    busy_ = true;
    ++serial_;
    ending_ = false;
    cancelled = false;
    url_ = url;
    log_ << name_ + " " + url;
  }
  void cancelRequest() override {
    if (cancelFails) throw EHttpException(0, "cannot abort");
    if (!busy_ || ending_) return;
    ending_ = true;
    cancelled = true;
    ++cancels;
    QTimer::singleShot(0, &alive_, [this, serial = serial_] {
      if (serial == serial_) finish();
    });
  }
  bool busy() const override { return busy_; }
  QString answerUrl() const override { return url_; }

  const QString &url() const { return url_; }
  bool cancelled = false;  // the current or last request
  int cancels = 0;         // over all requests

  // The request went out and its answer begins.
  void begin() {
    events_.command();
    if (events_.headerEnd) events_.headerEnd();
    events_.docBegin();
  }
  // Body chunks; nothing more once the request was cancelled.
  void data(const QByteArray &chunk) {
    if (busy_ && !ending_) events_.docData(chunk);
  }
  void finish() { end({.aborted = cancelled, .failure = {}}); }
  // The request fails for this reason.
  void fail(const QString &failure) { end({.aborted = false, .failure = failure}); }
  // A whole answer in one go.
  void reply(const QByteArray &body) {
    begin();
    data(body);
    finish();
  }

 private:
  void end(const Ending &ending) {
    if (!busy_) return;
    busy_ = false;
    ending_ = false;
    events_.requestDone(ending);
  }

  QString name_;
  QStringList &log_;
  QString url_;
  bool busy_ = false;
  bool ending_ = false;
  quint64 serial_ = 0;
  // The cancel's end goes with the client: a client freed first ends nothing.
  QObject alive_;
};
