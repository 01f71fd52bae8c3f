#pragma once
// Parses a search engine's answer, chunk by chunk, into the crawl queue and
// the queue of further result pages. Tags are read as a browser reads them
// (htmltags.h). Result links are the links that follow the end of a bold
// text with nothing but line breaks between and begin "http://" in lower
// case, written as a browser writes the address (webaddress.h); further
// result pages are the links whose href begins "/cgi-bin/query?pg=aq&q="
// (letter case significant). Only answers to a URL holding "altavista" carry
// either. A tag split between chunks is read once the rest of it has come.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "crawler/core/crawlqueue.h"
#include "platform/htmltags.h"

// The further result pages of the current query.
struct ResultPages {
  // At most this many pages are queued for one query.
  static constexpr qsizetype Cap = 50;
  QStringList AltaUrls;  // still to fetch, first one next
  QStringList AltaDups;  // every page queued since the query was built
};

class EngineAnswerParser {
 public:
  // An answer longer than this is cut off; the chunk that passes it is still parsed.
  static constexpr qint64 AnswerLimit = 200000;
  // Page links shorter than this are passed over.
  static constexpr qsizetype PageLinkMinimum = 36;

  struct Chunk {
    qint64 received = 0;   // bytes of this answer so far, this chunk included
    bool tooLong = false;  // received is over AnswerLimit
    QueuedLinks queued;    // result links added to the crawl queue
    qsizetype pagesQueued = 0;
  };

  // A new request: empties the buffer and the byte count.
  void begin(const QString &requestUrl, const QString &EngineRoot);
  Chunk feed(QByteArrayView chunk, CrawlQueue &queue, ResultPages &pages, const QStringList &ignoreLines);

 private:
  void takePageLink(const QString &link, ResultPages &pages, Chunk &out);

  QString engineRoot_;
  QString requestUrl_;
  bool altavista_ = false;
  qint64 received_ = 0;
  html::TagStream EngineText;  // the answer as it arrives
  bool afterBoldEnd_ = false;  // the last tag read ended a bold text
};
