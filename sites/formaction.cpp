#include "sites/formaction.h"

#include "platform/webaddress.h"

QString resolveAction(const QString &action, const QString &pageUrl, const QList<HostRewrite> &rewrites) {
  QString proto, user, pass, host, port, path;
  webaddress::SplitUrl(pageUrl, proto, user, pass, host, port, path);
  QString page = pageUrl;
  for (const HostRewrite &rewrite : rewrites)
    if (rewrite.pageHost == host) {
      page = proto + QStringLiteral("://") + rewrite.host + (port.isEmpty() ? QString() : u':' + port) + path;
      break;
    }
  // A browser sends a "|" as it is; a site definition cannot hold one, and
  // its escape is the same address to the server.
  return webaddress::resolve(page, action).replace(u'|', QLatin1String("%7C"));
}
