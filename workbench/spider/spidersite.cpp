#include "workbench/spider/spidersite.h"

#include <QUrl>

#include "platform/text.h"
#include "platform/webaddress.h"

namespace {

// Host and port as they stand in a URL, without user and password.
QString authorityOf(const QString &host, const QString &port) { return port.isEmpty() ? host : host + u':' + port; }

// Scheme, host and port of a web address, as two addresses of one site
// share them; empty for anything else.
QString originOf(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty()) return QString();
  return url.scheme() + QStringLiteral("://") + url.host() +
         (url.port() < 0 ? QString() : u':' + QString::number(url.port()));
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

void SpiderSessionNames::reset(const QString &base) {
  base_ = base;
  forget();
}

void SpiderSessionNames::forget() {
  n_ = 1;
  taken_ = sitenaming::TakenNumbers(base_, NameList());
  seen_ = 0;
}

void SpiderSessionNames::see(const NameList &saved) {
  const bool grew = saved.size() >= seen_ && (seen_ == 0 || saved.at(seen_ - 1) == lastSeen_);
  if (!grew) forget();
  for (qsizetype i = seen_; i < saved.size(); ++i) taken_.add(saved.at(i));
  seen_ = saved.size();
  lastSeen_ = saved.isEmpty() ? QString() : saved.at(saved.size() - 1);
}

QString SpiderSessionNames::next() {
  n_ = taken_.firstFree(n_);
  return base_ + QString::number(n_);
}

void SpiderSessionNames::take(const QString &name) { taken_.add(name); }

SpiderSite::SpiderSite(const QString &startUrl) {
  QString proto, user, pass, host, port, path;
  webaddress::SplitUrl(startUrl, proto, user, pass, host, port, path);
  const QUrl start(webaddress::resolve(startUrl, QString()));
  if (host.isEmpty()) return;
  origin_ = originOf(start);
  base_ = spiderBaseName(host);
  root_ = spiderSiteRoot(authorityOf(host, port), path);
  // The folder is taken from the start address as it is fetched, so that
  // it is spelt as the links it is compared with.
  folder_ = spiderSiteRoot(QString(), start.path(QUrl::FullyEncoded));
}

bool SpiderSite::contains(const QString &link) const {
  if (!isValid()) return false;
  const QUrl url(link);
  if (originOf(url) != origin_) return false;
  if (folder_.isEmpty() || folder_ == QLatin1String("/")) return true;
  const QString path = url.path(QUrl::FullyEncoded);
  return path == folder_ || path.startsWith(folder_ + u'/');
}
