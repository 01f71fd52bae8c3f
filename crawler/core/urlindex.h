#pragma once
// A list of URLs that answers "does this link occur inside one of them" with
// a look-up rather than a walk over the list, so queueing a link costs the
// same with five URLs listed as with five thousand. A link that holds
// "http://" can only occur in a URL where that URL holds "http://" too, so
// each URL is filed under every place "http://" starts in it; links and URLs
// without "http://" are never found.

#include <QString>
#include <map>

class UrlIndex {
 public:
  void add(const QString &url);
  // Takes one entry of the URL out; nothing when it is not listed.
  void remove(const QString &url);
  void clear() { tails_.clear(); }
  // True when link holds "http://" and is a substring of a listed URL.
  bool occurs(const QString &link) const;

 private:
  struct Place {
    QString url;
    qsizetype at;  // where "http://" starts in url
  };
  std::multimap<QString, Place> tails_;  // keyed by the URL from that place on
};
