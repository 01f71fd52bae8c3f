#include "crawler/core/engineanswer.h"

#include "platform/text.h"
#include "platform/webaddress.h"

namespace {

// Further result pages are the engine's own links that begin so.
const QLatin1StringView PageLinkStart("/cgi-bin/query?pg=aq&q=");

bool occursIn(const QStringList &list, const QString &s) {
  for (const QString &entry : list)
    if (entry.contains(s)) return true;
  return false;
}

// A result is a link the engine writes out whole, "http://" in lower case
// first: a relative link points into the engine itself.
bool resultLink(const QString &href) {
  qsizetype start = 0;
  while (start < href.size() && href.at(start).unicode() <= 0x20) ++start;
  return QStringView(href).mid(start).startsWith(QLatin1String("http://"));
}

bool onlyLineBreaks(const QString &text) {
  for (const QChar c : text)
    if (c != u'\r' && c != u'\n') return false;
  return true;
}

}  // namespace

void EngineAnswerParser::begin(const QString &requestUrl, const QString &EngineRoot) {
  engineRoot_ = EngineRoot;
  requestUrl_ = requestUrl;
  altavista_ = requestUrl.contains(QStringLiteral("altavista"));
  received_ = 0;
  EngineText = html::TagStream();
  afterBoldEnd_ = false;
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
  EngineText.append(text::fromBytes(chunk.first(nul < 0 ? chunk.size() : nul).toByteArray()));
  while (const std::optional<html::Tag> tag = EngineText.next()) {
    // A result is the link right after the end of a bold number.
    const bool result = afterBoldEnd_ && onlyLineBreaks(EngineText.textBefore());
    afterBoldEnd_ = tag->endTag && tag->name == QLatin1String("b");
    if (!tag->is(u"a") || !tag->has(u"href")) continue;
    const QString href = tag->value(u"href");
    if (result) {
      if (!resultLink(href)) continue;
      const QString link = webaddress::resolve(requestUrl_, href);
      out.queued.record(queue.admitResultLink(link, ignoreLines), link);
    } else if (href.startsWith(PageLinkStart)) {
      takePageLink(href, pages, out);
    }
  }
  return out;
}

void EngineAnswerParser::takePageLink(const QString &link, ResultPages &pages, Chunk &out) {
  if (link.size() < PageLinkMinimum || occursIn(pages.AltaDups, link) || pages.AltaDups.size() >= ResultPages::Cap)
    return;
  pages.AltaUrls << engineRoot_ + link;
  pages.AltaDups << engineRoot_ + link;
  ++out.pagesQueued;
}
