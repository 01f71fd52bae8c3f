#include "platform/htmltags.h"

#include "platform/htmlreferences.h"

namespace html {

// Where a tag's reading stands after a character.
enum class TagState : quint8 {
  EndOpen,       // "</"
  Name,          // the tag's name
  Between,       // before an attribute (after spaces, "/" or a quoted value)
  AttrName,      // an attribute's name
  AfterName,     // spaces after an attribute's name
  BeforeValue,   // after "=" and any spaces
  DoubleQuoted,  // a value in double quotes
  SingleQuoted,  // a value in single quotes
  Bare,          // a value without quotes
  Ended,         // the ">" that ends the tag
  Dead,          // what followed "<" opens no tag
};

namespace {

bool isHtmlSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

bool isAsciiAlpha(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QChar asciiLower(QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c; }

QString asciiLower(QStringView text) {
  QString out = text.toString();
  for (QChar &c : out) c = asciiLower(c);
  return out;
}

// The state after "<" and c.
TagState tagOpened(QChar c) {
  if (c == u'/') return TagState::EndOpen;
  return isAsciiAlpha(c) ? TagState::Name : TagState::Dead;
}

// The state after c, from an open state.
TagState tagStep(TagState state, QChar c) {
  using S = TagState;
  const bool space = isHtmlSpace(c);
  switch (state) {
    case S::EndOpen:
      return isAsciiAlpha(c) ? S::Name : S::Dead;
    case S::Name:
      return c == u'>' ? S::Ended : space || c == u'/' ? S::Between : S::Name;
    case S::Between:
      return c == u'>' ? S::Ended : space || c == u'/' ? S::Between : S::AttrName;
    case S::AttrName:
    case S::AfterName:
      if (c == u'>') return S::Ended;
      if (c == u'=') return S::BeforeValue;
      if (c == u'/') return S::Between;
      if (space) return S::AfterName;
      return S::AttrName;
    case S::BeforeValue:
      if (space) return S::BeforeValue;
      if (c == u'"') return S::DoubleQuoted;
      if (c == u'\'') return S::SingleQuoted;
      return c == u'>' ? S::Ended : S::Bare;
    case S::DoubleQuoted:
      return c == u'"' ? S::Between : S::DoubleQuoted;
    case S::SingleQuoted:
      return c == u'\'' ? S::Between : S::SingleQuoted;
    case S::Bare:
      return c == u'>' ? S::Ended : space ? S::Between : S::Bare;
    case S::Ended:
    case S::Dead:
      break;
  }
  return state;
}

// Elements whose content is text up to their own end tag, in a browser
// that runs scripts (so noscript too).
bool holdsRawText(const QString &name) {
  static const QLatin1StringView names[] = {QLatin1StringView("style"),    QLatin1StringView("title"),
                                            QLatin1StringView("textarea"), QLatin1StringView("iframe"),
                                            QLatin1StringView("noframes"), QLatin1StringView("noembed"),
                                            QLatin1StringView("noscript"), QLatin1StringView("xmp")};
  for (const QLatin1StringView &raw : names)
    if (name == raw) return true;
  return false;
}

enum class Match { No, Yes, NotYet };

// Whether the text at `at` begins with `pattern` (ASCII letters in either
// case), followed, when `ended`, by a space, "/" or ">", as an element's
// name ends; NotYet while the text ends before that is known.
Match matchAt(QStringView text, qsizetype at, QStringView pattern, bool ended) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (at + i >= text.size()) return Match::NotYet;
    if (asciiLower(text[at + i]) != pattern[i]) return Match::No;
  }
  if (!ended) return Match::Yes;
  const qsizetype after = at + pattern.size();
  if (after >= text.size()) return Match::NotYet;
  const QChar c = text[after];
  return isHtmlSpace(c) || c == u'/' || c == u'>' ? Match::Yes : Match::No;
}

// Where the quote that closes a quoted value stands, from `from` on; -1
// when the text ends first. A value of any length is passed in one search.
qsizetype closingQuote(QStringView text, qsizetype from, TagState state) {
  return text.indexOf(state == TagState::DoubleQuoted ? u'"' : u'\'', from);
}

bool quoted(TagState state) { return state == TagState::DoubleQuoted || state == TagState::SingleQuoted; }

// Reads a tag on from `at`, where its reading stands at `state`, to just
// after its ">" or to the end of the text, and says where it stopped.
qsizetype readOn(QStringView text, qsizetype at, TagState &state) {
  while (at < text.size() && state != TagState::Ended && state != TagState::Dead) {
    if (quoted(state) && (at = closingQuote(text, at, state)) < 0) return text.size();
    state = tagStep(state, text[at++]);
  }
  return at;
}

// The tag whose "<" stands at lt and whose end is known: just after its ">",
// or -1 when the text ends first. Its name runs from its first letter to a
// space, "/" or ">".
Tag tagAt(QStringView text, qsizetype lt, qsizetype end) {
  Tag tag;
  tag.start = lt;
  tag.end = end;
  const qsizetype stop = end >= 0 ? end : text.size();
  tag.endTag = lt + 1 < stop && text[lt + 1] == u'/';
  const qsizetype from = lt + (tag.endTag ? 2 : 1);
  qsizetype to = from;
  if (to < stop && isAsciiAlpha(text[to]))
    while (to < stop && !isHtmlSpace(text[to]) && text[to] != u'/' && text[to] != u'>') ++to;
  tag.name = asciiLower(text.mid(from, to - from));
  tag.text = text.mid(lt, stop - lt).toString();
  return tag;
}

// The attributes of a tag as written (its text from its "<"), in order, as
// their characters go through the state machine: found(name, value) for
// each whole one, with the value as written (empty when it has none), until
// found returns true.
template <typename Found>
void walkAttributes(QStringView tag, Found found) {
  using S = TagState;
  if (tag.size() < 2) return;
  qsizetype attrStart = 0, attrEnd = 0, valueStart = 0;
  const auto name = [&] { return tag.mid(attrStart, attrEnd - attrStart); };
  S state = tagOpened(tag[1]);
  for (qsizetype i = 2; i < tag.size() && state != S::Ended && state != S::Dead; ++i) {
    if (quoted(state) && (i = closingQuote(tag, i, state)) < 0) return;
    const S next = tagStep(state, tag[i]);
    bool done = false;
    switch (state) {
      case S::Between:
        if (next == S::AttrName) attrStart = i;
        break;
      case S::AttrName:
        if (next != S::AttrName) attrEnd = i;
        if (next == S::Between || next == S::Ended) done = found(name(), QStringView());
        break;
      case S::AfterName:
        if (next == S::Between || next == S::Ended || next == S::AttrName) done = found(name(), QStringView());
        if (next == S::AttrName) attrStart = i;
        break;
      case S::BeforeValue:
        if (quoted(next)) valueStart = i + 1;
        if (next == S::Bare) valueStart = i;
        if (next == S::Ended) done = found(name(), QStringView());
        break;
      case S::DoubleQuoted:
      case S::SingleQuoted:
      case S::Bare:
        if (next != state) done = found(name(), tag.mid(valueStart, i - valueStart));
        break;
      default:
        break;
    }
    if (done) return;
    state = next;
  }
}

// Whether an attribute's name as written is the lower-case name.
bool sameName(QStringView written, QStringView name) {
  if (written.size() != name.size()) return false;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (asciiLower(written[i]) != name[i]) return false;
  return true;
}

}  // namespace

bool Tag::has(QStringView attribute) const {
  bool found = false;
  walkAttributes(text, [&](QStringView name, QStringView) { return found = sameName(name, attribute); });
  return found;
}

QString Tag::value(QStringView attribute) const {
  QString out;
  walkAttributes(text, [&](QStringView name, QStringView value) {
    if (!sameName(name, attribute)) return false;
    if (!value.isEmpty()) out = decodeReferences(value);
    return true;
  });
  return out;
}

QList<Attribute> Tag::attributes() const {
  QList<Attribute> out;
  walkAttributes(text, [&](QStringView name, QStringView value) {
    out << Attribute{asciiLower(name), value.isEmpty() ? QString() : decodeReferences(value)};
    return false;
  });
  return out;
}

Tag readTag(QStringView text, qsizetype lt) {
  if (lt + 1 >= text.size()) return tagAt(text, lt, -1);
  TagState state = tagOpened(text[lt + 1]);
  const qsizetype stop = readOn(text, lt + 2, state);
  return tagAt(text, lt, state == TagState::Ended ? stop : -1);
}

void TagStream::append(QStringView text) {
  // Everything a later tag or text may need lies after textFrom_. Dropping
  // what lies before only when it is at least half the buffer keeps the
  // copying linear in the page.
  const qsizetype keep = textFrom_;
  if (keep > 0 && keep >= buf_.size() / 2) {
    buf_.remove(0, keep);
    base_ += keep;
    textFrom_ -= keep;
    at_ = qMax<qsizetype>(0, at_ - keep);
    scan_ -= keep;
  }
  buf_ += text;
}

std::optional<Tag> TagStream::next() {
  // Each step moves reading on to the next mode, or waits for more text.
  for (bool moved = true; moved;) {
    switch (mode_) {
      case Mode::Text:
        moved = textToTag();
        break;
      case Mode::Markup:
        moved = skipMarkup();
        break;
      case Mode::InTag:
        return tagEnd();
      case Mode::RawText:
        moved = rawTextEnd();
        break;
      case Mode::Script:
        moved = scriptEnd();
        break;
      case Mode::PlainText:
        moved = false;
    }
  }
  return std::nullopt;
}

// Text up to the next "<" that opens a tag, a comment or a declaration;
// false while the text so far holds none.
bool TagStream::textToTag() {
  for (;;) {
    const qsizetype lt = buf_.indexOf(u'<', scan_);
    if (lt < 0) {
      scan_ = buf_.size();
      return false;
    }
    scan_ = lt;
    if (lt + 1 >= buf_.size()) return false;
    const QChar c = buf_[lt + 1];
    if (c == u'!' || c == u'?') {
      openMarkup(lt);
      return true;
    }
    if (c == u'/') {
      if (lt + 2 >= buf_.size()) return false;
      // "</" without a name is a bogus comment up to the next ">", as "<!"
      // and "<?" are.
      if (isAsciiAlpha(buf_[lt + 2]))
        openTag(lt);
      else
        openMarkup(lt);
      return true;
    }
    if (isAsciiAlpha(c)) {
      openTag(lt);
      return true;
    }
    scan_ = lt + 1;
  }
}

void TagStream::openTag(qsizetype lt) {
  mode_ = Mode::InTag;
  at_ = lt;
  tagState_ = tagOpened(buf_[lt + 1]);
  scan_ = lt + 2;
}

void TagStream::openMarkup(qsizetype lt) {
  mode_ = Mode::Markup;
  textAside_ += QStringView(buf_).mid(textFrom_, lt - textFrom_);
  textFrom_ = at_ = scan_ = lt;
}

// A comment runs from "<!--" to "-->" or "--!>" ("<!-->" and "<!--->" close
// at once); any other "<!", "<?" or "</" runs to the next ">". The search
// for the end goes on where it stopped, however long the comment.
bool TagStream::skipMarkup() {
  const qsizetype lt = at_;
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
      for (qsizetype at = qMax(lt + 4, scan_); end < 0;) {
        const qsizetype dashes = buf_.indexOf(QLatin1String("--"), at);
        if (dashes < 0) {
          scan_ = qMax(lt + 4, buf_.size() - 1);
          return false;
        }
        const QStringView after = QStringView(buf_).mid(dashes + 2, 2);
        if (after.startsWith(u'>')) {
          end = dashes + 3;
        } else if (after == QLatin1String("!>")) {
          end = dashes + 4;
        } else if (after.isEmpty() || after == QLatin1String("!")) {
          scan_ = dashes;
          return false;
        } else {
          at = dashes + 1;
        }
      }
    }
  } else {
    const qsizetype close = buf_.indexOf(u'>', qMax(lt + 2, scan_));
    if (close < 0) {
      scan_ = buf_.size();
      return false;
    }
    end = close + 1;
  }
  mode_ = Mode::Text;
  textFrom_ = scan_ = end;
  return true;
}

// Steps the tag being read on to its ">".
std::optional<Tag> TagStream::tagEnd() {
  scan_ = readOn(buf_, scan_, tagState_);
  if (tagState_ == TagState::Ended) return taken();
  return std::nullopt;
}

// The tag read to its ">", which scan_ has just passed.
Tag TagStream::taken() {
  Tag tag = tagAt(buf_, at_, scan_);
  textBefore_ = textAside_ + buf_.mid(textFrom_, at_ - textFrom_);
  textAside_.clear();
  textFrom_ = scan_ = tag.end;
  mode_ = Mode::Text;
  if (!tag.endTag) {
    if (holdsRawText(tag.name)) {
      mode_ = Mode::RawText;
      rawElement_ = QStringLiteral("</") + tag.name;
    } else if (tag.name == QLatin1String("script")) {
      mode_ = Mode::Script;
      scriptPart_ = ScriptPart::Plain;
      dashes_ = 0;
    } else if (tag.name == QLatin1String("plaintext")) {
      mode_ = Mode::PlainText;
    }
  }
  tag.start += base_;
  tag.end += base_;
  return tag;
}

// The text of an element that holds text only runs to the first end tag of
// its own name; false while that has not come.
bool TagStream::rawTextEnd() {
  for (;;) {
    const qsizetype lt = buf_.indexOf(QLatin1String("</"), scan_);
    if (lt < 0) {
      scan_ = qMax(scan_, buf_.size() - 1);
      return false;
    }
    scan_ = lt;
    switch (matchAt(buf_, lt, rawElement_, true)) {
      case Match::NotYet:
        return false;
      case Match::Yes:
        openTag(lt);
        return true;
      case Match::No:
        scan_ = lt + 1;
    }
  }
}

// A script runs to its end tag, except where a "<!--" has escaped it and a
// "<script" has opened a part of it that runs to "</script" or "-->": an
// end tag there belongs to the text. The escape ends at "-->".
bool TagStream::scriptEnd() {
  static const QString endTag = QStringLiteral("</script");
  static const QString startTag = QStringLiteral("<script");
  for (; scan_ < buf_.size(); ++scan_) {
    const QChar c = buf_[scan_];
    if (c == u'-') {
      dashes_ = qMin(dashes_ + 1, 2);
      continue;
    }
    if (c == u'>' && dashes_ == 2) scriptPart_ = ScriptPart::Plain;
    dashes_ = 0;
    if (c != u'<') continue;
    if (scriptPart_ == ScriptPart::DoubleEscaped) {
      const Match end = matchAt(buf_, scan_, endTag, true);
      if (end == Match::NotYet) return false;
      if (end == Match::Yes) {
        scriptPart_ = ScriptPart::Escaped;
        scan_ += endTag.size();  // its space, "/" or ">" goes with it
      }
      continue;
    }
    const Match end = matchAt(buf_, scan_, endTag, true);
    if (end == Match::NotYet) return false;
    if (end == Match::Yes) {
      openTag(scan_);
      return true;
    }
    const bool escaped = scriptPart_ == ScriptPart::Escaped;
    const Match opens = escaped ? matchAt(buf_, scan_, startTag, true) : matchAt(buf_, scan_, u"<!--", false);
    if (opens == Match::NotYet) return false;
    if (opens == Match::Yes) {
      scriptPart_ = escaped ? ScriptPart::DoubleEscaped : ScriptPart::Escaped;
      scan_ += escaped ? startTag.size() : 3;
      // "<!--" leaves two dashes, so "<!-->" ends the escape at once.
      dashes_ = escaped ? 0 : 2;
    }
  }
  return false;
}

QString TagStream::textAtEnd() const {
  // A comment or tag that the end cut off holds no text.
  const qsizetype end = mode_ == Mode::Markup || mode_ == Mode::InTag ? at_ : buf_.size();
  return textAside_ + buf_.mid(textFrom_, end - textFrom_);
}

}  // namespace html
