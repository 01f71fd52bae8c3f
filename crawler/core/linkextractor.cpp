/*
 * Feeds page chunks into a tag stream and turns the anchors it yields into queued links. append
 * grows the text and the bar maximum. extract first drains every whole tag, keeping the first base
 * and queueing anchors. It then resolves at most MostAtOnce ready links against that base or the
 * page address, and keeps those whose path passes the extract lines.
 */
#include "crawler/core/linkextractor.h"

#include "platform/text.h"
#include "platform/webaddress.h"

namespace {

QString pathOf(const QString &link) {
  QString proto, user, pass, host, port, path;
  webaddress::SplitUrl(link, proto, user, pass, host, port, path);
  return path;
}

}  // namespace

void LinkExtractor::append(QByteArrayView chunk) {
  const qsizetype nul = chunk.indexOf('\0');
  // Bytes after a zero byte are dropped, so the bar maximum counts only the text that was
  // appended.
  const QString text = text::fromBytes(chunk.first(nul < 0 ? chunk.size() : nul).toByteArray());
  barMaximum_ += text.size();
  PageText.append(text);
}

QueuedLinks LinkExtractor::extract(CrawlQueue &queue, const QString &pageUrl, const QStringList &extractLines,
                                   const QStringList &ignoreLines) {
  while (const std::optional<html::Tag> tag = PageText.next()) {
    if (tag->is(u"base") && tag->has(u"href") && !baseSeen_) {
      baseSeen_ = true;
      base_ = webaddress::documentBase(pageUrl, tag->value(u"href"));
    }
    if (tag->is(u"a") && tag->has(u"href")) waiting_.push_back({tag->value(u"href"), tag->start});
  }
  QueuedLinks out;
  for (int n = 0; n < MostAtOnce && ready(); ++n) {
    const Link waiting = std::move(waiting_.front());
    waiting_.pop_front();
    barPosition_ = waiting.start;
    const QString link = webaddress::resolve(baseSeen_ ? base_ : pageUrl, waiting.href);
    // A link that does not resolve is skipped but still uses up one of the MostAtOnce turns.
    if (link.isEmpty()) continue;
    const QString path = pathOf(link);
    if (CrawlQueue::extractMatch(path, extractLines)) out.record(queue.admitPageLink(link, path, ignoreLines), link);
  }
  return out;
}
