#pragma once
// One submission request in flight, from its launch to its request-done
// event.

#include <QBuffer>
#include <QByteArray>
#include <QString>

class THttpCli;

struct LiveRequest {
  THttpCli *client = nullptr;  // owned by the run, released with the request
  int site = 0;                // site number, 1 to the number of sites
  int startTick = 0;           // the run's tick count at launch
  // "OK", the answer's reason phrase, or why the request was cut short;
  // empty while none of these has happened.
  QString result;
  QByteArray bodyBytes;
  QBuffer body{&bodyBytes};  // the client's send stream
  // The answer arrived or the request was aborted: its request-done event is
  // on its way and its result text is final.
  bool ending = false;
};
