#include "workbench/spider/spiderpage.h"

#include "codepage/cp1252.h"
#include "platform/htmlreferences.h"
#include "platform/text.h"
#include "platform/webaddress.h"

namespace {

// A value of the head as one line that a session can always hold: each
// line break becomes one space, and a character the code page cannot hold
// (a reference decoded to it, "&rarr;") goes back to its numeric reference.
QString oneLine(QString value) {
  value.replace(QLatin1String("\r\n"), QLatin1String(" "));
  value.replace(u'\r', u' ');
  value.replace(u'\n', u' ');
  if (text::firstUnencodable(value).isEmpty()) return value;
  QString out;
  for (const char32_t code : value.toUcs4()) {
    if (cp1252::fromUnicode(code) >= 0)
      out += QString::fromUcs4(&code, 1);
    else
      out += QStringLiteral("&#%1;").arg(quint32(code));
  }
  return out;
}

// Each key takes the text before the next comma; the last one reached
// without a comma takes all that is left, and the keys after it nothing.
void dealKeywords(QString rest, std::array<QString, SpiderPage::KeyCount> &keys) {
  bool left = true;
  for (QString &key : keys) {
    if (!left) {
      key.clear();
      continue;
    }
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0) {
      key = rest;
      left = false;
      continue;
    }
    key = rest.left(comma);
    rest = rest.mid(comma + 1);
    // One space after a comma is dropped whatever follows, so one-letter
    // keywords ("a, b, c") come out without it too.
    if (rest.startsWith(u' ')) rest.remove(0, 1);
  }
}

// A tag whose name begins with "a", "f" or "b" (a link, a frame set, the
// body) ends the text the title and meta tags are searched in.
bool endsHead(const html::Tag &tag) {
  if (tag.endTag || tag.name.isEmpty()) return false;
  const QChar first = tag.name.at(0);
  return first == u'a' || first == u'f' || first == u'b';
}

}  // namespace

SpiderPageParser::Chunk SpiderPageParser::feed(const char *data, qsizetype len) {
  qsizetype n = 0;
  while (n < len && data[n] != '\0') ++n;
  stream_.append(text::fromBytes(QByteArray(data, n)));
  fed_ += n;

  Chunk chunk;
  bool headEnds = false;
  while (const std::optional<html::Tag> tag = stream_.next()) {
    headEnds = headEnds || endsHead(*tag);
    readHead(*tag, chunk);
    if (tag->is(u"base") && tag->has(u"href") && !baseSeen_) {
      baseSeen_ = true;
      baseHref_ = tag->value(u"href");
    }
    if ((tag->is(u"a") || tag->is(u"area")) && tag->has(u"href")) chunk.links << tag->value(u"href");
  }
  if (headEnds) window_ = fed_;
  return chunk;
}

QString SpiderPageParser::base(const QString &pageUrl) const { return webaddress::documentBase(pageUrl, baseHref_); }

void SpiderPageParser::readHead(const html::Tag &tag, Chunk &chunk) {
  // A title is the text up to its end tag, taken when that tag comes while
  // the text it began in is still searched.
  if (inTitle_ && tag.endTag && tag.name == QLatin1String("title")) {
    inTitle_ = false;
    if (titleFrom_ == window_)
      title_ = oneLine(html::decodeReferences(stream_.textBefore(), html::ReferenceContext::Text));
    return;
  }
  if (tag.start < window_) return;
  if (tag.is(u"title") && titleFrom_ != window_) {
    chunk.title = true;
    inTitle_ = true;
    titleFrom_ = window_;
    title_.clear();
    return;
  }
  if (!tag.is(u"meta") || !tag.has(u"content")) return;
  const QString name = tag.value(u"name").toLower();
  if (name == QLatin1String("description") && descriptionFrom_ != window_) {
    chunk.description = true;
    descriptionFrom_ = window_;
    description_ = oneLine(tag.value(u"content"));
  } else if (name == QLatin1String("keywords") && keywordsFrom_ != window_) {
    chunk.keywords = true;
    keywordsFrom_ = window_;
    dealKeywords(oneLine(tag.value(u"content")), keys_);
  }
}
