#include "engineanswer.h"

#include "linkscan.h"
#include "text.h"

namespace {

const QLatin1StringView ResultMarker("</B><A HREF=");
const QString PageMarker = QStringLiteral("<a href=\"/cgi-bin/query?pg=aq&q=");
constexpr qsizetype PageMarkerHead = 9;  // `<a href="`: the page link starts after it

bool occursIn(const QStringList &list, const QString &s) {
  for (const QString &entry : list)
    if (entry.contains(s)) return true;
  return false;
}

}  // namespace

void EngineAnswerParser::begin(const QString &requestUrl, const QString &EngineRoot) {
  engineRoot_ = EngineRoot;
  altavista_ = requestUrl.contains(QStringLiteral("altavista"));
  received_ = 0;
  EngineText.clear();
  EngineLinksText.clear();
}

EngineAnswerParser::Chunk EngineAnswerParser::feed(QByteArrayView chunk, CrawlQueue &queue, ResultPages &pages,
                                                   const QStringList &ignoreLines) {
  Chunk out;
  received_ += chunk.size();
  out.received = received_;
  out.tooLong = received_ > AnswerLimit;
  // Other answers hold neither result links nor result pages.
  if (!altavista_) return out;

  const qsizetype nul = chunk.indexOf('\0');
  const QString piece = text::fromBytes(chunk.first(nul < 0 ? chunk.size() : nul).toByteArray());
  EngineText += piece;
  EngineLinksText += piece;
  EngineText.remove(u'\n');
  EngineText.remove(u'\r');

  linkscan::walkLinks(EngineText, ResultMarker, PendingLimit,
                      [&](const linkscan::LinkCut &cut, const QString &text, qsizetype) {
                        if (!cut.found()) return;
                        const QString link = cut.link(text);
                        out.queued.record(queue.admitResultLink(link, ignoreLines), link);
                      });
  scanPageLinks(pages, out);
  return out;
}

void EngineAnswerParser::scanPageLinks(ResultPages &pages, Chunk &out) {
  qsizetype pos = 0;
  for (;;) {
    const qsizetype marker = EngineLinksText.indexOf(PageMarker, pos);
    if (marker < 0) break;
    const qsizetype start = marker + PageMarkerHead;
    const qsizetype quote = EngineLinksText.indexOf(u'"', start);
    if (quote < 0 && EngineLinksText.size() - start <= PendingLimit) {
      EngineLinksText = EngineLinksText.mid(marker);
      return;
    }
    const QString link = quote < 0 ? QString() : EngineLinksText.mid(start, quote - start);
    pos = start;
    if (link.size() < PageLinkMinimum || occursIn(pages.AltaDups, link) || pages.AltaDups.size() >= ResultPages::Cap)
      continue;
    pages.AltaUrls << engineRoot_ + link;
    pages.AltaDups << engineRoot_ + link;
    ++out.pagesQueued;
  }
  EngineLinksText = EngineLinksText.right(qMin(PageMarker.size() - 1, EngineLinksText.size() - pos));
}
