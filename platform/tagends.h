#pragma once
// Where tags end, as the tag reader (htmltags.h) reads them: one small state
// machine over the characters after a "<", and a walk that finds the end of
// every tag that may begin in a text in one pass over it.

#include <QString>
#include <QStringView>

#include <array>
#include <deque>

namespace html {

inline bool isHtmlSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

inline bool isAsciiAlpha(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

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
inline constexpr int OpenTagStates = 9;  // the states before Ended

// The state after "<" and c.
TagState tagOpened(QChar c);
// The state after c, from an open state.
TagState tagStep(TagState state, QChar c);

// The ends of the tags of a text that arrives in pieces. Every "<" that
// opens a tag starts a walk through the state machine; walks in the same
// state at the same place go on alike and end alike, so they are joined and
// at most one walk per state is stepped: each character is stepped a bounded
// number of times. A walk longer than `limit` characters is dropped.
class TagEnds {
 public:
  explicit TagEnds(qsizetype limit) : limit_(limit) {}

  // Steps the characters of text from `frontier()` on; text starts at page
  // position `base`.
  void step(QStringView text, qsizetype base);
  qsizetype frontier() const { return frontier_; }

  // Just after the ">" of the tag whose "<" stands at page position lt; -1
  // while not known, -2 when it is not within `limit` characters. lt must
  // be a "<" that opens a tag, before the frontier.
  qsizetype endOf(qsizetype lt) const;

  // Forgets the tags whose "<" stands before the page position.
  void forget(qsizetype before);

 private:
  struct Origin {
    qsizetype at;        // its "<"
    qint64 parent;       // a newer origin whose walk it joined; itself when none
    qsizetype end = -1;  // just after its ">", on the group's newest origin
  };
  Origin &origin(qint64 id) const { return origins_[std::size_t(id - firstId_)]; }
  qint64 root(qint64 id) const;

  qsizetype limit_;
  mutable std::deque<Origin> origins_;  // in page order
  qint64 firstId_ = 0;                  // id of origins_.front()
  std::array<qint64, OpenTagStates> live_ = none();
  qsizetype frontier_ = 0;  // page position of the next character to step
  QChar previous_;

  static std::array<qint64, OpenTagStates> none() {
    std::array<qint64, OpenTagStates> a;
    a.fill(-1);
    return a;
  }
};

}  // namespace html
