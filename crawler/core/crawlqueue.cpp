#include "crawlqueue.h"

#include "text.h"

namespace {

const QString Http = QStringLiteral("http://");

// A line break or NUL would split the link when the queue is shown or saved.
bool breaksLine(const QString &link) {
  return link.contains(u'\r') || link.contains(u'\n') || link.contains(QChar(u'\0'));
}

}  // namespace

bool CrawlQueue::inQueue(const QString &link) const {
  if (link.isEmpty()) return false;
  for (const QString &url : queue_)
    if (url.contains(link)) return true;
  return false;
}

bool CrawlQueue::wasCrawled(const QString &link) const { return text::find(crawledText_, link) >= 0; }

QString CrawlQueue::take() {
  const QString url = queue_.takeFirst();
  crawled_.append(url);
  crawledText_ += url;
  crawledText_ += u'\n';
  return url;
}

CrawlQueue::Admission CrawlQueue::admitResultLink(const QString &link, const QStringList &ignoreLines) {
  if (breaksLine(link)) return Admission::Refused;
  if (!link.contains(Http) || wasCrawled(link) || ignored(link, ignoreLines)) return Admission::Refused;
  return append(link);
}

CrawlQueue::Admission CrawlQueue::admitPageLink(const QString &link, const QString &path,
                                                const QStringList &ignoreLines) {
  if (breaksLine(link)) return Admission::Refused;
  if (!link.contains(Http) || inQueue(link) || wasCrawled(link) || ignored(link, ignoreLines) ||
      link.size() >= PageLinkLimit || !path.contains(u'.'))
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
  if (queue_.size() >= Cap) return Admission::Full;
  queue_.append(link);
  return Admission::Queued;
}

void QueuedLinks::record(CrawlQueue::Admission admission, const QString &link) {
  if (admission == CrawlQueue::Admission::Queued) links << link;
  if (admission == CrawlQueue::Admission::Full) queueFull = true;
}
