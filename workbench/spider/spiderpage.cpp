#include "spiderpage.h"

#include <optional>

#include "text.h"

namespace {

// The value of a meta tag's content: it starts after the first `spaced`
// marker, or after the first `joined` one when the text has none, loses a
// leading double quote and ends before the first double quote or ">" (or at
// the end of the text).
std::optional<QString> metaValue(const QString &head, const QString &upper, QLatin1StringView spaced,
                                 QLatin1StringView joined) {
  qsizetype at = upper.indexOf(spaced);
  if (at >= 0) {
    at += spaced.size();
  } else {
    at = upper.indexOf(joined);
    if (at < 0) return std::nullopt;
    at += joined.size();
  }
  if (at < head.size() && head.at(at) == u'"') ++at;
  qsizetype end = at;
  while (end < head.size() && head.at(end) != u'"' && head.at(end) != u'>') ++end;
  return head.mid(at, end - at);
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

}  // namespace

SpiderPageParser::Chunk SpiderPageParser::feed(const char *data, qsizetype len) {
  qsizetype n = 0;
  while (n < len && data[n] != '\0') ++n;
  QString text = text::fromBytes(QByteArray(data, n));
  text.remove(u'\n');
  text.remove(u'\r');
  head_ += text;
  links_ += text;

  Chunk chunk;
  const QString upper = text::asciiUpper(head_);
  if (upper.contains(QLatin1String("<TITLE>"))) {
    chunk.title = true;
    const qsizetype open = upper.indexOf(QLatin1String("<TITLE>")) + 7;
    const qsizetype close = upper.indexOf(QLatin1String("</TITLE>"));
    title_ = close >= open ? head_.mid(open, close - open) : QString();
  }
  if (upper.contains(QLatin1String("<META NAME=\"DESCRIPTION\""))) {
    chunk.description = true;
    if (const auto value = metaValue(head_, upper, QLatin1StringView("ESCRIPTION\" CONTENT="),
                                     QLatin1StringView("DESCRIPTION\"CONTENT=")))
      description_ = *value;
  }
  if (upper.contains(QLatin1String("<META NAME=\"KEYWORDS\""))) {
    chunk.keywords = true;
    if (const auto value =
            metaValue(head_, upper, QLatin1StringView("EYWORDS\" CONTENT="), QLatin1StringView("KEYWORDS\"CONTENT=")))
      dealKeywords(*value, keys_);
  }

  chunk.links = takeLinks();

  if (upper.contains(QLatin1String("<A")) || upper.contains(QLatin1String("<F")) || upper.contains(QLatin1String("<B")))
    head_.clear();
  return chunk;
}

// Scans the text for "HREF=" values. A value whose end has not arrived yet
// (or that is too short to tell whether it is quoted) is kept with its
// "HREF=" for the next chunk, as are the last characters of the text, which
// may begin an "HREF=" that the next chunk completes.
QStringList SpiderPageParser::takeLinks() {
  static constexpr QLatin1StringView kHref("HREF=");
  const QString upper = text::asciiUpper(links_);
  QStringList values;
  qsizetype pos = 0;
  qsizetype keepFrom = -1;
  for (;;) {
    const qsizetype href = upper.indexOf(kHref, pos);
    if (href < 0) break;
    qsizetype start = href + kHref.size();
    const bool pending = links_.size() - href <= CarryLimit;
    if (links_.size() - start <= 2 && pending) {
      keepFrom = href;
      break;
    }
    qsizetype end;
    if (links_.size() - start > 2 && links_.at(start) == u'"') {
      ++start;
      end = links_.indexOf(u'"', start);
    } else {
      end = links_.indexOf(u'>', start);
    }
    if (end < 0) {
      if (pending) {
        keepFrom = href;
        break;
      }
      pos = start;
      continue;
    }
    QString value = links_.mid(start, end - start);
    pos = end + 1;
    const qsizetype space = value.indexOf(u' ');
    if (space >= 0) value.truncate(space);
    if (value == QLatin1String("/")) value.clear();
    values << value;
  }
  if (keepFrom >= 0)
    links_ = links_.mid(keepFrom);
  else
    links_ = links_.mid(qMax(pos, links_.size() - (kHref.size() - 1)));
  return values;
}
