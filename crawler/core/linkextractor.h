#pragma once
// Finds the links of a crawled page as its chunks arrive and queues those
// whose path looks like an FFA or links page. Links are the href addresses of
// the page's <a> tags, read as a browser reads them (htmltags.h) and joined
// to the page's base address (webaddress.h) as a browser joins them: the
// first <base href> of the page counts for every link, those before it too,
// so a link waits until that base has come or the page has ended without
// one. A tag split between chunks is read once the rest of it has come.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <deque>

#include "crawler/core/crawlqueue.h"
#include "platform/htmltags.h"

class LinkExtractor {
 public:
  // The most waiting links one call of extract handles, so that a base
  // that comes after thousands of links does not hold the window.
  static constexpr int MostAtOnce = 16;

  // Takes one chunk's text, up to its first zero byte.
  void append(QByteArrayView chunk);
  // All of the page's text has been appended: links still waiting for a
  // <base> are joined to the page's own address.
  void pageEnded() { ended_ = true; }
  // Reads the tags that have arrived whole and handles up to MostAtOnce of
  // the links whose base is known, in page order.
  QueuedLinks extract(CrawlQueue &queue, const QString &pageUrl, const QStringList &extractLines,
                      const QStringList &ignoreLines);
  // Links wait that extract can handle now.
  bool ready() const { return !waiting_.empty() && (baseSeen_ || ended_); }

  // The "Link Extractor" bar: its maximum follows the text received, its
  // position moves on from link to link.
  qsizetype barMaximum() const { return barMaximum_; }
  qsizetype barPosition() const { return barPosition_; }

 private:
  struct Link {
    QString href;
    qsizetype start;  // its tag's "<"
  };

  html::TagStream PageText;  // the page's text as it arrives
  std::deque<Link> waiting_;
  bool baseSeen_ = false;
  bool ended_ = false;
  QString base_;  // the address links are joined to, once the page's <base> named one
  qsizetype barMaximum_ = 0;
  qsizetype barPosition_ = 0;
};
