#pragma once
// Parses a search engine's answer, chunk by chunk, into the crawl queue and
// the queue of further result pages. Result links follow "</B><A HREF="
// (letter case ignored, line feeds removed first); further result pages are
// the links that follow "<a href=\"/cgi-bin/query?pg=aq&q=" (letter case
// significant). Only answers to a URL holding "altavista" carry either.
// A link whose end has not arrived yet waits for the next chunk.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "crawlqueue.h"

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
  // How far a link may reach without its end before it is given up.
  static constexpr qsizetype PendingLimit = 4096;

  struct Chunk {
    qint64 received = 0;   // bytes of this answer so far, this chunk included
    bool tooLong = false;  // received is over AnswerLimit
    QueuedLinks queued;    // result links added to the crawl queue
    qsizetype pagesQueued = 0;
  };

  // A new request: empties both buffers and the byte count.
  void begin(const QString &requestUrl, const QString &EngineRoot);
  Chunk feed(QByteArrayView chunk, CrawlQueue &queue, ResultPages &pages, const QStringList &ignoreLines);

 private:
  void scanPageLinks(ResultPages &pages, Chunk &out);

  QString engineRoot_;
  bool altavista_ = false;
  qint64 received_ = 0;
  QString EngineText;       // for result links, line ends removed
  QString EngineLinksText;  // for further result pages, as received
};
