#include "platform/htmltags.h"

#include "platform/htmlreferences.h"

namespace html {

namespace {

bool isSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

bool isAsciiAlpha(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QString asciiLower(QStringView text) {
  QString out = text.toString();
  for (QChar &c : out)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + 32);
  return out;
}

qsizetype skipSpaces(QStringView text, qsizetype i) {
  while (i < text.size() && isSpace(text[i])) ++i;
  return i;
}

// Elements whose content is text up to their own end tag.
bool holdsRawText(const QString &name) {
  return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("title") ||
         name == QLatin1String("textarea");
}

}  // namespace

bool Tag::has(QStringView attribute) const {
  for (const Attribute &a : attributes)
    if (a.name == attribute) return true;
  return false;
}

QString Tag::value(QStringView attribute) const {
  for (const Attribute &a : attributes)
    if (a.name == attribute) return a.value;
  return QString();
}

Tag readTag(QStringView text, qsizetype lt) {
  Tag tag;
  tag.start = lt;
  qsizetype i = lt + 1;
  if (i < text.size() && text[i] == u'/') {
    tag.endTag = true;
    ++i;
  }
  const qsizetype nameStart = i;
  while (i < text.size() && !isSpace(text[i]) && text[i] != u'/' && text[i] != u'>') ++i;
  tag.name = asciiLower(text.mid(nameStart, i - nameStart));

  for (;;) {
    while (i < text.size() && (isSpace(text[i]) || text[i] == u'/')) ++i;
    if (i >= text.size()) return tag;
    if (text[i] == u'>') {
      tag.end = i + 1;
      return tag;
    }
    // A name may begin with "=", as in a browser; it ends at the next "=".
    const qsizetype start = i++;
    while (i < text.size() && !isSpace(text[i]) && text[i] != u'/' && text[i] != u'>' && text[i] != u'=') ++i;
    Attribute attribute{asciiLower(text.mid(start, i - start)), QString()};
    i = skipSpaces(text, i);
    if (i < text.size() && text[i] == u'=') {
      i = skipSpaces(text, i + 1);
      if (i >= text.size()) return tag;
      const QChar quote = text[i];
      qsizetype valueStart = i, valueEnd;
      if (quote == u'"' || quote == u'\'') {
        valueStart = i + 1;
        valueEnd = text.indexOf(quote, valueStart);
        if (valueEnd < 0) return tag;
        i = valueEnd + 1;
      } else {
        while (i < text.size() && !isSpace(text[i]) && text[i] != u'>') ++i;
        valueEnd = i;
      }
      attribute.value = decodeReferences(text.mid(valueStart, valueEnd - valueStart));
    }
    if (!tag.has(attribute.name)) tag.attributes << attribute;
  }
}

void TagStream::append(QStringView text) {
  qsizetype keep = qMin(pos_, textFrom_);
  if (markupStart_ >= 0) keep = qMin(keep, markupStart_);
  // Dropping what was read only when it is at least half the buffer keeps
  // the copying linear in the page.
  if (keep > 0 && keep >= buf_.size() / 2) {
    buf_.remove(0, keep);
    base_ += keep;
    pos_ -= keep;
    textFrom_ -= keep;
    searched_ = qMax<qsizetype>(0, searched_ - keep);
    if (markupStart_ >= 0) markupStart_ -= keep;
  }
  buf_ += text;
}

std::optional<Tag> TagStream::next() {
  if (!rawElement_.isEmpty()) return rawTextEnd();
  for (;;) {
    if (markupStart_ >= 0 && !skipMarkup()) return std::nullopt;
    const qsizetype lt = buf_.indexOf(u'<', qMax(pos_, searched_));
    if (lt < 0) {
      searched_ = buf_.size();
      return std::nullopt;
    }
    searched_ = lt;
    if (lt + 2 >= buf_.size()) return std::nullopt;
    const QChar c = buf_[lt + 1];
    if (c == u'!' || c == u'?') {
      markupStart_ = lt;
      continue;
    }
    if (!isAsciiAlpha(c == u'/' ? buf_[lt + 2] : c)) {
      pos_ = lt + 1;
      continue;
    }
    Tag tag = readTag(buf_, lt);
    if (!tag.complete()) {
      if (buf_.size() - lt <= OpenLimit) return std::nullopt;
      pos_ = lt + 1;
      continue;
    }
    textBefore_ = buf_.mid(textFrom_, lt - textFrom_);
    pos_ = textFrom_ = searched_ = tag.end;
    if (!tag.endTag && holdsRawText(tag.name)) rawElement_ = tag.name;
    tag.start += base_;
    tag.end += base_;
    return tag;
  }
}

// A comment runs from "<!--" to "-->" ("<!-->" and "<!--->" close at once);
// any other "<!" or "<?" runs to the next ">". The search for the end goes
// on where it stopped, however long the comment.
bool TagStream::skipMarkup() {
  const qsizetype lt = markupStart_;
  if (buf_.size() - lt < 5) return false;
  qsizetype end = -1;
  if (QStringView(buf_).mid(lt, 4) == QLatin1String("<!--")) {
    if (buf_[lt + 4] == u'>') {
      end = lt + 5;
    } else if (buf_.size() - lt >= 6 && QStringView(buf_).mid(lt + 4, 2) == QLatin1String("->")) {
      end = lt + 6;
    } else {
      const qsizetype close = buf_.indexOf(QLatin1String("-->"), qMax(lt + 4, searched_));
      if (close >= 0) end = close + 3;
    }
    if (end < 0) searched_ = qMax(lt + 4, buf_.size() - 2);
  } else {
    const qsizetype close = buf_.indexOf(u'>', qMax(lt + 2, searched_));
    if (close >= 0) end = close + 1;
    if (end < 0) searched_ = buf_.size();
  }
  if (end < 0) return false;
  markupStart_ = -1;
  pos_ = textFrom_ = searched_ = end;
  return true;
}

std::optional<Tag> TagStream::rawTextEnd() {
  for (qsizetype at = qMax(pos_, searched_);;) {
    const qsizetype lt = buf_.indexOf(QLatin1String("</"), at);
    const qsizetype after = lt + 2 + rawElement_.size();
    if (lt < 0 || after >= buf_.size()) {
      searched_ = qMax(pos_, (lt < 0 ? buf_.size() - 1 : lt));
      return std::nullopt;
    }
    at = lt + 1;
    const QChar c = buf_[after];
    if (asciiLower(QStringView(buf_).mid(lt + 2, rawElement_.size())) != rawElement_ ||
        !(isSpace(c) || c == u'/' || c == u'>'))
      continue;
    Tag tag = readTag(buf_, lt);
    if (!tag.complete()) {
      searched_ = lt;
      if (buf_.size() - lt <= OpenLimit) return std::nullopt;
      continue;
    }
    textBefore_ = buf_.mid(textFrom_, lt - textFrom_);
    rawElement_.clear();
    pos_ = textFrom_ = searched_ = tag.end;
    tag.start += base_;
    tag.end += base_;
    return tag;
  }
}

}  // namespace html
