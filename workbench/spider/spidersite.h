#pragma once
// The site one spider run walks: where it may go and what its sessions are
// called. Plain string work on the start URL, no networking.

#include <QString>
#include <QStringList>

#include "platform/namelist.h"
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
// saved name that merely contains it takes it too). The saved names are
// looked at before every page, sessions the user saved during the run
// included. They grow at their end, so only the names saved since the last
// look are read (sites/sitenaming.h), and the search goes on from the last
// number given; only after a deletion are they read whole again. Naming a
// page so costs the same however many sessions there are.
class SpiderSessionNames {
 public:
  // A run's names: none saved read yet, the search from 1.
  void reset(const QString &base);
  // The saved names as they stand now. Names are unique in the list, so it
  // only grew when the last name seen still stands where it stood.
  void see(const NameList &saved);
  // The name for the next page; it stays free until take() is called.
  QString next();
  void take(const QString &name);

 private:
  // Back to no name read and the search from 1.
  void forget();

  QString base_;
  qint64 n_ = 1;
  sitenaming::TakenNumbers taken_{QString(), NameList()};
  qsizetype seen_ = 0;  // how many of the saved names were read
  QString lastSeen_;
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
