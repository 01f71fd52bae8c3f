#include "formaction.h"

#include "httpcli.h"

QString resolveAction(const QString &action, const QString &pageUrl, const QList<HostRewrite> &rewrites) {
  if (action.size() <= 3 || action.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
      action.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return action;
  QString proto, user, pass, host, port, path;
  THttpCli::SplitUrl(pageUrl, proto, user, pass, host, port, path);
  for (const HostRewrite &rewrite : rewrites)
    if (rewrite.pageHost == host) {
      host = rewrite.host;
      break;
    }
  const QString root = proto + QStringLiteral("://") + host + (port.isEmpty() ? QString() : u':' + port);
  if (action.startsWith(u'/')) return root + action;
  if (action.startsWith(QLatin1String("../"))) return root + action.mid(2);
  // A page at the root, with or without its "/", has the root as its folder:
  // "//add.cgi" is another path, and a bare "add.cgi" would be taken for a
  // host name.
  if (path.isEmpty() || path == QLatin1String("/")) return root + u'/' + action;
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash > 0) return root + path.left(slash + 1) + action;
  return root + path + u'/' + action;
}
