#pragma once
// Tags read the way a browser reads them. Pages are decoded with the
// program's code page first (text.h), one character per byte. Names of tags
// and attributes are taken in lower case; a value may stand in double
// quotes, in single quotes or bare, with spaces around its "=", and its
// character references are decoded. A quoted value runs to its closing
// quote, a ">" inside it included; the first of two attributes of one name
// counts.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

#include "platform/tagends.h"

namespace html {

struct Attribute {
  QString name;  // lower case
  QString value;
};

struct Tag {
  qsizetype start = 0;  // its "<"
  qsizetype end = -1;   // just after its ">"; -1 when the text ends first
  QString name;         // lower case, without the "/" of an end tag; empty when no letter follows "<" or "</"
  bool endTag = false;
  QList<Attribute> attributes;

  bool complete() const { return end >= 0; }
  bool is(QStringView tagName) const { return !endTag && name == tagName; }
  bool has(QStringView attribute) const;
  // The value of the attribute, empty when it is missing.
  QString value(QStringView attribute) const;
};

// The tag whose "<" stands at `lt`.
Tag readTag(QStringView text, qsizetype lt);

// The tags of a page as it arrives, in document order, as a browser meets
// them: comments (closed by "-->" or "--!>"), "<!" and "<?" declarations and
// a "<" that opens no tag are passed over, and the text of script, style,
// title and textarea elements is text up to their end tag. Positions count
// from the first character ever appended, so a page fed in pieces reads as
// the whole page. The work is linear in the page: each character is looked
// at a bounded number of times, whatever the pieces.
class TagStream {
 public:
  // A tag longer than this is given up: its "<" is taken as text and
  // reading goes on after it.
  static constexpr qsizetype OpenLimit = 4096;

  void append(QStringView text);
  // The next whole tag, or nothing while the text so far holds none. The
  // text between the previous tag or comment and this one is its
  // `textBefore`.
  std::optional<Tag> next();
  const QString &textBefore() const { return textBefore_; }

 private:
  bool skipMarkup();
  std::optional<Tag> rawTextEnd();
  // The tag that begins at lt, once it is known to be whole.
  std::optional<Tag> taken(qsizetype lt);

  QString buf_;
  qsizetype base_ = 0;          // position of buf_'s first character in the page
  qsizetype pos_ = 0;           // where reading goes on, in buf_
  qsizetype textFrom_ = 0;      // where the text before the next tag began, in buf_
  qsizetype searched_ = 0;      // how far the current search found nothing, in buf_
  qsizetype markupStart_ = -1;  // a comment or declaration whose end has not come, in buf_
  QString rawElement_;          // the element whose text runs to its end tag
  QString textBefore_;
  TagEnds ends_{OpenLimit};
};

}  // namespace html
