#pragma once
// Reads one fetched page for the spider, chunk by chunk as it arrives: the
// title, the meta description and keywords, and the link values of HREF
// attributes. Markers are matched on the upper-case form; values keep their
// own case. Line breaks are deleted (not replaced) before anything is
// searched, so a tag with a line break between its attributes is read as if
// they touched.

#include <QString>
#include <QStringList>

#include <array>

struct SpiderPage {
  static constexpr int KeyCount = 16;

  QString name;  // the session the page is saved as
  QString url;
  QString title;
  QString description;
  std::array<QString, KeyCount> keys;  // Key1 .. Key16
};

class SpiderPageParser {
 public:
  // An unclosed link value waits for the next chunk while no more than this
  // many characters stand from its "HREF=" on; a longer one is dropped.
  static constexpr qsizetype CarryLimit = 4096;

  // What one chunk brought.
  struct Chunk {
    bool title = false;        // the text searched holds a title tag
    bool description = false;  // ... a description meta tag
    bool keywords = false;     // ... a keywords meta tag
    QStringList links;         // link values, cut at their first space; "/" as empty
  };

  // Takes a chunk's bytes up to its length or a NUL byte. Title and meta
  // tags are searched in all the page's text up to the first tag beginning
  // "<A", "<F" or "<B"; the chunk holding such a tag is the last one
  // searched. A link split between chunks is found whole.
  Chunk feed(const char *data, qsizetype len);

  // Fields taken so far; title and description are replaced whenever a
  // chunk finds them, the sixteen keys all at once.
  const QString &title() const { return title_; }
  const QString &description() const { return description_; }
  const std::array<QString, SpiderPage::KeyCount> &keys() const { return keys_; }

 private:
  QStringList takeLinks();

  QString head_;   // text still searched for the title and the meta tags
  QString links_;  // text not yet scanned for links: what the last chunk left over
  QString title_;
  QString description_;
  std::array<QString, SpiderPage::KeyCount> keys_;
};
