#pragma once
// Everything one page fetch of the crawl owns, from the start of its request
// to its end; a later request never sees or changes it.

#include <QByteArray>
#include <QString>

#include "crawler/core/linkextractor.h"

struct CrawlPage {
  QString url;         // as the request was started for it
  QByteArray body;     // every byte that arrived
  QString formBuffer;  // the form recognition's working text for this page: its forms so far
  LinkExtractor extractor;
  QByteArray unread;  // text that arrived and waits for the extractor, each chunk cut at its first zero byte
  qint64 received = 0;
  bool queueFullNoted = false;
  bool stopped = false;  // Stop cut it: it delivers nothing
};
