#pragma once
// Reads one fetched page for the spider, chunk by chunk as it arrives: the
// title, the meta description and keywords, and the addresses its links
// lead to. Tags are read as a browser reads them (platform/htmltags.h); the work is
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

  // Takes a chunk's bytes up to its length or a NUL byte. The title and the
  // meta tags are searched in the text since the last chunk that held a tag
  // whose name begins with "a", "f" or "b" (a link, a frame set, the body),
  // this chunk included, and the first of each there is taken: one that
  // lies whole in one chunk is always taken, one that a chunk with such a
  // tag cut off is not. Links are read whole however the page is cut.
  Chunk feed(const char *data, qsizetype len);

  // The address the page's links are joined to: its first <base href>
  // joined to the page's address, or that address.
  QString base(const QString &pageUrl) const;

  // Fields taken so far; title and description are replaced whenever a
  // chunk finds them, the sixteen keys all at once.
  const QString &title() const { return title_; }
  const QString &description() const { return description_; }
  const std::array<QString, SpiderPage::KeyCount> &keys() const { return keys_; }

 private:
  void readHead(const html::Tag &tag, Chunk &chunk);

  html::TagStream stream_;
  qsizetype fed_ = 0;          // characters of the page fed so far
  qsizetype window_ = 0;       // where the text searched for the title and meta tags begins
  qsizetype titleFrom_ = -1;   // the window each of the three was last taken from
  qsizetype descriptionFrom_ = -1;
  qsizetype keywordsFrom_ = -1;
  bool inTitle_ = false;
  bool baseSeen_ = false;
  QString baseHref_;
  QString title_;
  QString description_;
  std::array<QString, SpiderPage::KeyCount> keys_;
};
