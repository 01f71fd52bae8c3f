#pragma once
// The crawl queue (URLs still to fetch, first one next) and the crawled list
// (every URL taken from the queue in this crawl), with the rules
// by which the engine answers and the crawled pages add links to the queue.
// "Occurs in a list" means: is a substring of one of its entries.

#include <QString>
#include <QStringList>

#include "crawler/core/urlindex.h"

class CrawlQueue {
 public:
  // The queue holds at most this many URLs; further links are dropped.
  static constexpr qsizetype Cap = 5000;
  // Links at least this long are not taken from crawled pages.
  static constexpr qsizetype PageLinkLimit = 100;

  enum class Admission { Queued, Refused, Full };

  const QStringList &FoundUrls() const { return queue_; }
  const QStringList &crawled() const { return crawled_; }
  bool isEmpty() const { return queue_.isEmpty(); }
  qsizetype size() const { return queue_.size(); }

  // Moves the first queued URL to the crawled list and returns it.
  QString take();
  // Undoes take() for the URL it returned last: it stands first in the queue
  // again.
  void putBack(const QString &url);

  // A result link of an engine answer: it holds "http://", is neither queued
  // nor crawled and is not ignored.
  Admission admitResultLink(const QString &link, const QStringList &ignoreLines);
  // A link of a crawled page whose path holds an extract line: it holds
  // "http://", is neither queued nor crawled, is not ignored, is shorter than
  // PageLinkLimit and its path holds ".".
  Admission admitPageLink(const QString &link, const QString &path, const QStringList &ignoreLines);

  // True when a non-empty ignore line occurs in the link (case significant).
  static bool ignored(const QString &link, const QStringList &ignoreLines);
  // True when a non-empty extract line occurs in the path, both upper-cased.
  static bool extractMatch(const QString &path, const QStringList &extractLines);

 private:
  bool queuedOrCrawled(const QString &link) const;
  Admission append(const QString &link);

  QStringList queue_;
  QStringList crawled_;
  UrlIndex queueIndex_;
  UrlIndex crawledIndex_;
};

// The links that one chunk added to the queue, in order, and whether any was
// dropped because the queue was full.
struct QueuedLinks {
  QStringList links;
  bool queueFull = false;
  void record(CrawlQueue::Admission admission, const QString &link);
};
