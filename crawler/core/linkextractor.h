#pragma once
// Finds the links of a crawled page as its chunks arrive and queues those
// whose path looks like an FFA or links page. Links follow "<A HREF=" (letter
// case ignored). A link whose marker or end falls into the next chunk is held
// back until that chunk comes.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "crawlqueue.h"

class LinkExtractor {
 public:
  // How far a link may reach without its end before it is given up.
  static constexpr qsizetype PendingLimit = 4096;

  // Takes one chunk's text, up to its first zero byte.
  void append(QByteArrayView chunk);
  // Handles every link whose end has arrived.
  QueuedLinks extract(CrawlQueue &queue, const QStringList &extractLines, const QStringList &ignoreLines);

  // The "Link Extractor" bar: its maximum follows the text held, its
  // position moves on from marker to marker.
  qsizetype barMaximum() const { return barMaximum_; }
  qsizetype barPosition() const { return barPosition_; }

 private:
  QString PageText;  // received text not looked at yet
  qsizetype barMaximum_ = 0;
  qsizetype barPosition_ = 0;
};
