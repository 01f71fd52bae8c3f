#include "linkextractor.h"

#include "httpcli.h"
#include "linkscan.h"
#include "text.h"

namespace {

const QLatin1StringView LinkMarker("<A HREF=");

QString pathOf(const QString &link) {
  QString proto, user, pass, host, port, path;
  THttpCli::SplitUrl(link, proto, user, pass, host, port, path);
  return path;
}

}  // namespace

void LinkExtractor::append(QByteArrayView chunk) {
  const qsizetype nul = chunk.indexOf('\0');
  PageText += text::fromBytes(chunk.first(nul < 0 ? chunk.size() : nul).toByteArray());
  barMaximum_ = PageText.size();
}

QueuedLinks LinkExtractor::extract(CrawlQueue &queue, const QStringList &extractLines, const QStringList &ignoreLines) {
  QueuedLinks out;
  linkscan::walkLinks(PageText, LinkMarker, PendingLimit,
                      [&](const linkscan::LinkCut &cut, const QString &text, qsizetype from) {
                        const qsizetype next = linkscan::findUpper(text, LinkMarker, from);
                        barPosition_ += next < 0 ? 0 : next - from;
                        if (!cut.found()) return;
                        const QString link = cut.link(text);
                        const QString path = pathOf(link);
                        if (CrawlQueue::extractMatch(path, extractLines))
                          out.record(queue.admitPageLink(link, path, ignoreLines), link);
                      });
  return out;
}
