#pragma once
// Finds the links of a crawled page as its chunks arrive and queues those
// whose path looks like an FFA or links page. Links are the href addresses of
// the page's <a> tags, read as a browser reads them (htmltags.h) and joined
// to the page's base address (webaddress.h). A tag split between chunks is read
// once the rest of it has come.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "crawler/core/crawlqueue.h"
#include "platform/htmltags.h"

class LinkExtractor {
 public:
  // Takes one chunk's text, up to its first zero byte.
  void append(QByteArrayView chunk);
  // Handles every link whose tag has arrived whole.
  QueuedLinks extract(CrawlQueue &queue, const QString &pageUrl, const QStringList &extractLines,
                      const QStringList &ignoreLines);

  // The "Link Extractor" bar: its maximum follows the text received, its
  // position moves on from link to link.
  qsizetype barMaximum() const { return barMaximum_; }
  qsizetype barPosition() const { return barPosition_; }

 private:
  html::TagStream PageText;  // the page's text as it arrives
  bool baseSeen_ = false;
  QString base_;  // the address links are joined to, once the page's <base> named one
  qsizetype barMaximum_ = 0;
  qsizetype barPosition_ = 0;
};
