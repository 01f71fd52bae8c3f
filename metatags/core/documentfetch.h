#pragma once
// Fetches one HTML document into memory for tag injection, following
// redirects to the document behind them, and reports its progress in the
// texts the creator's status line shows. One fetch at a time; a start while
// one runs is refused and leaves it alone.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/httpcli.h"

class DocumentFetch : public QObject {
  Q_OBJECT
 public:
  // A document is kept whole in memory; at this size the fetch is cut off
  // and what arrived is used.
  static constexpr qint64 MaxDocumentBytes = THttpCli::PageBodyCap;

  explicit DocumentFetch(QObject *parent = nullptr);

  // Starts a GET of the URL. Raises EHttpBusy while a fetch runs.
  void start(const QString &url);
  // Cuts the running fetch off; finished follows from the event loop.
  void abort();
  bool running() const { return Httpget->Busy(); }
  qint64 receivedBytes() const { return Httpget->ReceivedBytes(); }

  THttpCli *const Httpget;

 signals:
  // "Contacting...." at the start, "Connected" when the answer begins,
  // then "Downloading: <bytes so far> bites" per block of the body.
  void statusChanged(const QString &status);
  // Once per started fetch, with whatever body arrived. The status is
  // "Done" for a 2xx answer, "Document cut at <MaxDocumentBytes> bytes" for
  // one cut at the cap, else "Failed : " + code + " " + reason.
  void finished(const QByteArray &body, const QString &status);
  // An event of the fetch raised an error; the creator shows it in a box.
  void errorRaised(const QString &text);

 private:
  // Runs an event of the client; what it raises goes to errorRaised.
  void told(const std::function<void()> &handler);
  void HttpgetHeaderBegin();
  void HttpgetDocData(const char *Buffer, qsizetype Len);
  void HttpgetRequestDone(THttpError Error);

  QByteArray body_;
  int answerCode_ = 0;  // the server's status, kept when the cap cuts the body
  QString answerText_;
};
