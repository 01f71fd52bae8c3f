#pragma once
// Tags read the way a browser reads them. Pages are decoded with the
// program's code page first (text.h), one character per byte. Names of tags
// and attributes are taken in lower case; a value may stand in double
// quotes, in single quotes or bare, with spaces around its "=", and its
// character references are decoded. A quoted value runs to its closing
// quote, a ">" or a "<" inside it included, however long; the first of two
// attributes of one name counts.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace html {

enum class TagState : quint8;

struct Attribute {
  QString name;  // lower case
  QString value;
};

// A tag keeps its text as written and reads its attributes from it when
// asked, so a tag of any number of attributes costs no more than its text.
struct Tag {
  qsizetype start = 0;  // its "<"
  qsizetype end = -1;   // just after its ">"; -1 when the text ends first
  QString name;         // lower case, without the "/" of an end tag; empty when no letter follows "<" or "</"
  bool endTag = false;
  QString text;  // as written, from its "<" to its ">" or to where the text ended

  bool complete() const { return end >= 0; }
  bool is(QStringView tagName) const { return !endTag && name == tagName; }
  // Attributes are named in lower case.
  bool has(QStringView attribute) const;
  // The value of the first attribute of the name, empty when it is missing.
  QString value(QStringView attribute) const;
  // Every attribute in order, as written (a name given twice too).
  QList<Attribute> attributes() const;
};

// The tag whose "<" stands at `lt`.
Tag readTag(QStringView text, qsizetype lt);

// The tags of a page as it arrives, in document order, as a browser that
// runs scripts meets them: comments (closed by "-->" or "--!>"), "<!" and
// "<?" declarations, "</" without a name and a "<" that opens no tag are
// passed over; the content of script, style, title, textarea, iframe,
// noframes, noembed, noscript and xmp elements is text up to their end tag
// (a script's end tag inside an escaped "<!--<script>" part excepted), and
// all that follows plaintext is text. A tag is read whole however long it
// is. Positions count from the first character ever appended, so a page fed
// in pieces reads as the whole page. The work is linear in the page and the
// memory in proportion to it, whatever the pieces.
class TagStream {
 public:
  void append(QStringView text);
  // The next whole tag, or nothing while the text so far holds none.
  std::optional<Tag> next();
  // The text between the previous tag and the one `next` gave, as a
  // browser reads it: comments and declarations between are left out, the
  // text on both sides of them joined.
  const QString &textBefore() const { return textBefore_; }
  // Once the page has ended and `next` gave nothing more: the text after
  // the last tag, read as textBefore is (a tag or comment the end cut off
  // is none of it).
  QString textAtEnd() const;

 private:
  enum class Mode : quint8 {
    Text,       // between tags
    Markup,     // a comment or declaration
    InTag,      // a tag whose ">" has not come
    RawText,    // the content of an element that holds text only
    Script,     // the content of a script
    PlainText,  // all that follows a plaintext tag
  };
  // Where a script's content stands.
  enum class ScriptPart : quint8 { Plain, Escaped, DoubleEscaped };

  bool textToTag();
  bool skipMarkup();
  std::optional<Tag> tagEnd();
  bool rawTextEnd();
  bool scriptEnd();
  void openTag(qsizetype lt);
  void openMarkup(qsizetype lt);
  Tag taken();

  QString buf_;
  qsizetype base_ = 0;      // position of buf_'s first character in the page
  qsizetype textFrom_ = 0;  // where the text not yet handed out begins, in buf_
  qsizetype at_ = 0;        // the "<" of the markup or tag being read, in buf_
  qsizetype scan_ = 0;      // where reading goes on, in buf_
  Mode mode_ = Mode::Text;
  TagState tagState_{};  // how far the tag being read has come
  QString rawElement_;   // "</" and the name of the element whose content is text
  ScriptPart scriptPart_ = ScriptPart::Plain;
  int dashes_ = 0;      // "-" just before, up to two, in an escaped part of a script
  QString textAside_;   // text since the last tag that comments have set aside
  QString textBefore_;
};

}  // namespace html
