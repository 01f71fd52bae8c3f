#include "crawler/core/crawlqueue.h"

#include "platform/text.h"

namespace {

const QString Http = QStringLiteral("http://");

// A line break or NUL would split the link when the queue is shown or saved.
bool breaksLine(const QString &link) {
  return link.contains(u'\r') || link.contains(u'\n') || link.contains(QChar(u'\0'));
}

}  // namespace

// Both lists hold only links with "http://", and only such links are asked about.
bool CrawlQueue::queuedOrCrawled(const QString &link) const {
  return queueIndex_.occurs(link) || crawledIndex_.occurs(link);
}

QString CrawlQueue::take() {
  // takeFirst needs a non-empty queue, so callers check isEmpty first.
  const QString url = queue_.takeFirst();
  queueIndex_.remove(url);
  crawled_.append(url);
  crawledIndex_.add(url);
  return url;
}

void CrawlQueue::putBack(const QString &url) {
  // Only the URL taken last can go back; any other is ignored, which keeps the crawled list in
  // order.
  if (crawled_.isEmpty() || crawled_.last() != url) return;
  crawled_.removeLast();
  crawledIndex_.remove(url);
  queue_.prepend(url);
  queueIndex_.add(url);
}

CrawlQueue::Admission CrawlQueue::admitResultLink(const QString &link, const QStringList &ignoreLines) {
  if (breaksLine(link)) return Admission::Refused;
  if (!link.contains(Http) || queuedOrCrawled(link) || ignored(link, ignoreLines)) return Admission::Refused;
  return append(link);
}

CrawlQueue::Admission CrawlQueue::admitPageLink(const QString &link, const QString &path,
                                                const QStringList &ignoreLines) {
  if (breaksLine(link)) return Admission::Refused;
  if (!link.contains(Http) || queuedOrCrawled(link) || ignored(link, ignoreLines) || link.size() >= PageLinkLimit ||
      !path.contains(u'.'))
    return Admission::Refused;
  return append(link);
}

bool CrawlQueue::ignored(const QString &link, const QStringList &ignoreLines) {
  for (const QString &line : ignoreLines)
    if (text::find(link, line) >= 0) return true;
  return false;
}

bool CrawlQueue::extractMatch(const QString &path, const QStringList &extractLines) {
  for (const QString &line : extractLines)
    if (text::findNoCase(path, line) >= 0) return true;
  return false;
}

CrawlQueue::Admission CrawlQueue::append(const QString &link) {
  // With Cap URLs queued the link is reported as Full rather than Refused, so the caller can note
  // that the queue is full.
  if (queue_.size() >= Cap) return Admission::Full;
  queue_.append(link);
  queueIndex_.add(link);
  return Admission::Queued;
}

void QueuedLinks::record(CrawlQueue::Admission admission, const QString &link) {
  if (admission == CrawlQueue::Admission::Queued) links << link;
  // A refused link leaves no trace.
  if (admission == CrawlQueue::Admission::Full) queueFull = true;
}
