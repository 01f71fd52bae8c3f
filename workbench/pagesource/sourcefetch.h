#pragma once
// The page source viewer's fetch: one blocking GET into memory, its progress
// told through signals, redirects followed to the page behind them. The
// viewer window only shows what comes.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <exception>

#include "platform/httpcli.h"

class SourceFetch : public QObject {
  Q_OBJECT
 public:
  // A source longer than this is cut there: the fetch stops and what came is
  // kept.
  static constexpr qint64 SourceBodyCap = THttpCli::PageBodyCap;

  // How a fetch ended. The body is what arrived, also when it failed.
  struct Outcome {
    QByteArray body;
    qint64 cutAt = 0;  // the cap the body was cut at; 0 when it was not cut
    std::exception_ptr failure;
    // Raises the failure, if any, as the error the user is shown.
    void raiseFailure() const;
  };

  explicit SourceFetch(QObject *parent = nullptr);

  THttpCli *HttpGet = nullptr;

  // A second fetch would take over the running one's buffer: raises the
  // client's busy error while one runs.
  void refuseWhenBusy() const;
  void setUrl(const QString &url);
  // The blocking GET of the client's URL; other handlers run while it waits.
  // Raises only when no fetch could start or this object went meanwhile.
  Outcome fetch();
  void abort();

 signals:
  // The request is being sent.
  void commandSent();
  // A part of the document arrived; receivedBytes counts all so far.
  void documentData(qint64 receivedBytes);
  void requestDone(const QString &responseText);
};
