#pragma once
// The site one spider run walks: where it may go and what its sessions are
// called. Plain string work on the start URL, no networking.

#include <QString>
#include <QStringList>

#include "sites/sitenaming.h"

// The word that names a run's sessions: the host without its first four
// characters when it holds "www.", then cut before its first "." (empty when
// it has none). "www.word.rest" gives "word".
QString spiderBaseName(const QString &host);

// The host followed by the folder of the start path, as shown while a page's
// links are examined: "" and "/page.htm" give the host, "/" the host and "/",
// "/dir", "/dir/" and "/dir/page.htm" the host and "/dir".
QString spiderSiteRoot(const QString &host, const QString &path);

// The names of a run's sessions: the base followed by the smallest n = 1, 2,
// 3 ... whose name, case ignored, occurs nowhere inside a saved name (a
// saved name that merely contains it takes it too). Saved names are read
// once (sites/sitenaming.h), and the search goes on from the last number
// given, so naming a page costs the same however many sessions there are.
class SpiderSessionNames {
 public:
  void reset(const QString &base, const QStringList &saved);
  // The name for the next page; it stays free until take() is called.
  QString next();
  void take(const QString &name);

 private:
  QString base_;
  qint64 n_ = 1;
  sitenaming::TakenNumbers taken_{QString(), QStringList()};
};

class SpiderSite {
 public:
  // The scheme may be left out of the start URL.
  explicit SpiderSite(const QString &startUrl);

  // A start URL without a host names no site.
  bool isValid() const { return !origin_.isEmpty(); }
  const QString &baseName() const { return base_; }
  // The root shown while links are examined; the host keeps its port.
  const QString &root() const { return root_; }

  // A web address (webaddress.h) the run may follow: the start URL's scheme,
  // host and port, and a path that is the root folder or lies inside it.
  bool contains(const QString &link) const;

 private:
  QString origin_;  // scheme://host[:port] of the start address
  QString folder_;  // "", "/" or a folder without its trailing "/"
  QString root_;
  QString base_;
};
