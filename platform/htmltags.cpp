#include "platform/htmltags.h"

#include "platform/htmlreferences.h"

namespace html {

namespace {

QString asciiLower(QStringView text) {
  QString out = text.toString();
  for (QChar &c : out)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + 32);
  return out;
}

// Elements whose content is text up to their own end tag.
bool holdsRawText(const QString &name) {
  return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("title") ||
         name == QLatin1String("textarea");
}

// Collects a tag's name and attributes as its characters go through the
// state machine.
class TagBuilder {
 public:
  TagBuilder(QStringView text, Tag &tag) : text_(text), tag_(tag) {}

  void step(qsizetype i, TagState from, TagState to) {
    using S = TagState;
    switch (from) {
      case S::EndOpen:
        if (to == S::Name) nameStart_ = i;
        break;
      case S::Name:
        if (to != S::Name) tag_.name = asciiLower(text_.mid(nameStart_, i - nameStart_));
        break;
      case S::Between:
        if (to == S::AttrName) attrStart_ = i;
        break;
      case S::AttrName:
        if (to != S::AttrName) attrEnd_ = i;
        if (to == S::Between || to == S::Ended) add(i, i);
        break;
      case S::AfterName:
        if (to == S::Between || to == S::Ended || to == S::AttrName) add(i, i);
        if (to == S::AttrName) attrStart_ = i;
        break;
      case S::BeforeValue:
        if (to == S::DoubleQuoted || to == S::SingleQuoted) valueStart_ = i + 1;
        if (to == S::Bare) valueStart_ = i;
        if (to == S::Ended) add(i, i);
        break;
      case S::DoubleQuoted:
      case S::SingleQuoted:
      case S::Bare:
        if (to != from) add(valueStart_, i);
        break;
      case S::Ended:
      case S::Dead:
        break;
    }
  }
  void nameFrom(qsizetype i) { nameStart_ = i; }
  void nameUpTo(qsizetype i) { tag_.name = asciiLower(text_.mid(nameStart_, i - nameStart_)); }

 private:
  void add(qsizetype valueStart, qsizetype valueEnd) {
    Attribute attribute{asciiLower(text_.mid(attrStart_, attrEnd_ - attrStart_)), QString()};
    if (valueEnd > valueStart) attribute.value = decodeReferences(text_.mid(valueStart, valueEnd - valueStart));
    if (!tag_.has(attribute.name)) tag_.attributes << attribute;
  }

  QStringView text_;
  Tag &tag_;
  qsizetype nameStart_ = 0, attrStart_ = 0, attrEnd_ = 0, valueStart_ = 0;
};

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
  if (lt + 1 >= text.size()) return tag;
  TagBuilder builder(text, tag);
  TagState state = tagOpened(text[lt + 1]);
  tag.endTag = state == TagState::EndOpen;
  if (state == TagState::Name) builder.nameFrom(lt + 1);
  qsizetype i = lt + 2;
  for (; i < text.size() && state != TagState::Dead; ++i) {
    const TagState next = tagStep(state, text[i]);
    builder.step(i, state, next);
    state = next;
    if (state == TagState::Ended) {
      tag.end = i + 1;
      return tag;
    }
  }
  if (state == TagState::Name) builder.nameUpTo(i);
  return tag;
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
    ends_.forget(base_);
  }
  buf_ += text;
}

std::optional<Tag> TagStream::next() {
  ends_.step(buf_, base_);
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
    // "</" without a name is a bogus comment up to the next ">", as "<!" and
    // "<?" are.
    if (c == u'!' || c == u'?' || (c == u'/' && !isAsciiAlpha(buf_[lt + 2]))) {
      markupStart_ = lt;
      continue;
    }
    if (!isAsciiAlpha(c == u'/' ? buf_[lt + 2] : c)) {
      pos_ = lt + 1;
      continue;
    }
    const qsizetype end = ends_.endOf(base_ + lt);
    if (end == -1) return std::nullopt;
    if (end == -2) {
      pos_ = lt + 1;
      continue;
    }
    return taken(lt);
  }
}

std::optional<Tag> TagStream::taken(qsizetype lt) {
  Tag tag = readTag(buf_, lt);
  textBefore_ = buf_.mid(textFrom_, lt - textFrom_);
  pos_ = textFrom_ = searched_ = tag.end;
  if (!tag.endTag && holdsRawText(tag.name)) rawElement_ = tag.name;
  tag.start += base_;
  tag.end += base_;
  return tag;
}

// A comment runs from "<!--" to "-->" or "--!>" ("<!-->" and "<!--->" close
// at once); any other "<!", "<?" or "</" runs to the next ">". The search
// for the end goes on where it stopped, however long the comment.
bool TagStream::skipMarkup() {
  const qsizetype lt = markupStart_;
  const QLatin1StringView open("<!--");
  const QStringView head = QStringView(buf_).mid(lt, 4);
  const bool comment = head == open;
  if ((comment && buf_.size() - lt < 5) || (!comment && head.size() < 4 && open.startsWith(head))) return false;
  qsizetype end = -1;
  if (comment) {
    if (buf_[lt + 4] == u'>') {
      end = lt + 5;
    } else if (buf_.size() - lt >= 6 && QStringView(buf_).mid(lt + 4, 2) == QLatin1String("->")) {
      end = lt + 6;
    } else {
      for (qsizetype at = qMax(lt + 4, searched_); end < 0;) {
        const qsizetype dashes = buf_.indexOf(QLatin1String("--"), at);
        if (dashes < 0) {
          searched_ = qMax(lt + 4, buf_.size() - 1);
          return false;
        }
        const QStringView after = QStringView(buf_).mid(dashes + 2, 2);
        if (after.startsWith(u'>')) {
          end = dashes + 3;
        } else if (after == QLatin1String("!>")) {
          end = dashes + 4;
        } else if (after.isEmpty() || after == QLatin1String("!")) {
          searched_ = dashes;
          return false;
        } else {
          at = dashes + 1;
        }
      }
    }
  } else {
    const qsizetype close = buf_.indexOf(u'>', qMax(lt + 2, searched_));
    if (close < 0) {
      searched_ = buf_.size();
      return false;
    }
    end = close + 1;
  }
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
        !(isHtmlSpace(c) || c == u'/' || c == u'>'))
      continue;
    const qsizetype end = ends_.endOf(base_ + lt);
    if (end == -1) {
      searched_ = lt;
      return std::nullopt;
    }
    if (end == -2) continue;
    rawElement_.clear();
    return taken(lt);
  }
}

}  // namespace html
