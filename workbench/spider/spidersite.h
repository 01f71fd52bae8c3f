#pragma once
// The site one spider run walks: where it may go and what its sessions are
// called. Plain string work on the start URL, no networking.

#include <QString>
#include <QStringList>

// The word that names a run's sessions: the host without its first four
// characters when it holds "www.", then cut before its first "." (empty when
// it has none). "www.word.rest" gives "word".
QString spiderBaseName(const QString &host);

// The host followed by the folder of the start path, as shown while a page's
// links are examined: "" and "/page.htm" give the host, "/" the host and "/",
// "/dir", "/dir/" and "/dir/page.htm" the host and "/dir".
QString spiderSiteRoot(const QString &host, const QString &path);

// The base followed by the smallest n = 1, 2, 3 ... that, case ignored, occurs
// inside none of the saved names ("xB1" blocks "B1").
QString spiderSessionName(const QString &base, const QStringList &savedNames);

class SpiderSite {
 public:
  // The scheme may be left out of the start URL.
  explicit SpiderSite(const QString &startUrl);

  // A start URL without a host names no site.
  bool isValid() const { return !host_.isEmpty(); }
  const QString &baseName() const { return base_; }
  // The root shown while links are examined; the host keeps its port.
  const QString &root() const { return root_; }

  // A link the run may follow: http or https, the start URL's host (case
  // ignored), and a path that is the root folder or lies inside it.
  bool contains(const QString &link) const;

 private:
  QString host_;
  QString folder_;  // "", "/" or a folder without its trailing "/"
  QString root_;
  QString base_;
};
