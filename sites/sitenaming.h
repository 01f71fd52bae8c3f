#pragma once
// The name a new site gets from its page's host: "www.ffa-links.com" gives
// "ffa-links", numbered "ffa-links1", "ffa-links2", ... while the name occurs
// in the site list.

#include <QString>
#include <QStringList>

namespace sitenaming {

// The host without a leading "www." (the first four characters are dropped
// whenever the host holds "www." anywhere), up to its first "."; empty when
// no "." is left. Only ASCII letters, digits, "-" and "_" are kept, so the
// name can always be stored.
QString baseSiteName(const QString &pageUrl);

// base for n = 0, else base followed by n.
QString candidate(const QString &base, int n);

// The names of a site list as one text, searched the way the numbering
// searches it: a candidate is taken when it occurs anywhere in it, case
// ignored, also inside a longer name ("ffa" inside "buffalo").
class SiteNameText {
 public:
  explicit SiteNameText(const QStringList &names);
  // An empty candidate never occurs.
  bool occurs(const QString &candidate) const;

 private:
  QString upper_;
};

// The first candidate that does not occur in the names.
QString numberedSiteName(const QString &base, const QStringList &names);

}  // namespace sitenaming
