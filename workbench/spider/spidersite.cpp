#include "spidersite.h"

#include "httpcli.h"
#include "sitenaming.h"

namespace {

// Host and port as they stand in a URL, without user and password.
QString authorityOf(const QString &host, const QString &port) { return port.isEmpty() ? host : host + u':' + port; }

bool hasWebScheme(const QString &url) {
  return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

QString spiderBaseName(const QString &host) {
  const QString name = host.contains(QLatin1String("www.")) ? host.mid(4) : host;
  const qsizetype dot = name.indexOf(u'.');
  return dot < 0 ? QString() : name.left(dot);
}

QString spiderSiteRoot(const QString &host, const QString &path) {
  if (path.isEmpty()) return host;
  const qsizetype last = path.lastIndexOf(u'/');
  if (last > 0) return host + u'/' + path.mid(1, last - 1);
  return path.contains(u'.') ? host : host + path;
}

QString spiderSessionName(const QString &base, const QStringList &savedNames) {
  const sitenaming::SiteNameText taken(savedNames);
  for (int n = 1;; ++n) {
    const QString name = sitenaming::candidate(base, n);
    if (!taken.occurs(name)) return name;
  }
}

SpiderSite::SpiderSite(const QString &startUrl) {
  QString proto, user, pass, port, path;
  THttpCli::SplitUrl(startUrl, proto, user, pass, host_, port, path);
  if (host_.isEmpty()) return;
  const QString authority = authorityOf(host_, port);
  base_ = spiderBaseName(host_);
  root_ = spiderSiteRoot(authority, path);
  folder_ = root_.mid(authority.size());
}

bool SpiderSite::contains(const QString &link) const {
  if (!isValid() || !hasWebScheme(link)) return false;
  QString proto, user, pass, host, port, path;
  THttpCli::SplitUrl(link, proto, user, pass, host, port, path);
  if (host.compare(host_, Qt::CaseInsensitive) != 0) return false;
  if (folder_.isEmpty() || folder_ == QLatin1String("/")) return true;
  return path == folder_ || path.startsWith(folder_ + u'/');
}
