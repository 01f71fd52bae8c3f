#pragma once
// Reads one fetched page for the spider, chunk by chunk as it arrives: the
// title, the meta description and keywords, and the addresses its links
// lead to. Tags are read as a browser reads them (htmltags.h); the work is
// linear in the page however it is cut into chunks.

#include <QString>
#include <QStringList>

#include <array>

#include "platform/htmltags.h"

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
  // What one chunk brought.
  struct Chunk {
    bool title = false;        // a title tag was read
    bool description = false;  // ... a description meta tag
    bool keywords = false;     // ... a keywords meta tag
    QStringList links;         // the href values of links, as written (references decoded)
  };

  // Takes a chunk's bytes up to its length or a NUL byte. Title and meta
  // tags are read up to the first tag whose name begins with "a", "f" or "b"
  // (a link, a frame set, the body). A tag split between chunks is read
  // whole, so what comes out does not depend on how the page was cut.
  Chunk feed(const char *data, qsizetype len);

  // Fields taken so far; title and description are replaced whenever a
  // chunk finds them, the sixteen keys all at once.
  const QString &title() const { return title_; }
  const QString &description() const { return description_; }
  const std::array<QString, SpiderPage::KeyCount> &keys() const { return keys_; }

 private:
  void readHead(const html::Tag &tag, Chunk &chunk);

  html::TagStream stream_;
  bool inHead_ = true;
  bool inTitle_ = false;
  QString title_;
  QString description_;
  std::array<QString, SpiderPage::KeyCount> keys_;
};
