#pragma once
// Everything one page fetch of the crawl owns, from the start of its request
// to its end; a later request never sees or changes it.

#include <QByteArray>
#include <QString>

#include "crawler/core/linkextractor.h"
#include "sites/formanalyser.h"

struct CrawlPage {
  QString url;         // as the request was started for it: the page's URL, whatever redirects followed
  QString answerUrl;   // where redirects led, when they did
  QByteArray body;     // every byte that arrived
  formanalyser::SecondPass formBuffer;  // the form recognition's second pass over this page's forms so far
  LinkExtractor extractor;
  formanalyser::FormEndWatch formEnd{formanalyser::Variant::Crawler};  // with the extractor off, the fetch ends with the first form
  QByteArray unread;  // text that arrived and waits for the extractor, each chunk cut at its first zero byte
  qint64 received = 0;
  bool queueFullNoted = false;
  bool stopped = false;  // Stop cut it: it delivers nothing

  // The address the page was read from, which its links and forms are joined to.
  const QString &address() const { return answerUrl.isEmpty() ? url : answerUrl; }
  // Text the link extractor has still to read, or links it can handle now.
  bool linksWaiting() const { return !unread.isEmpty() || extractor.ready(); }
};
