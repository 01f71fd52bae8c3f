#include "platform/webaddress.h"

#include <QUrl>

namespace webaddress {

namespace {

bool isSchemeChar(QChar c, bool first) {
  const char16_t u = c.unicode();
  const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (first) return alpha;
  return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

bool isControlOrSpace(QChar c) { return c.unicode() <= 0x20; }

// As a browser cleans a reference before reading it: no leading or trailing
// spaces and controls, no tabs or line breaks inside, and "\" read as "/".
QString cleaned(const QString &reference) {
  qsizetype from = 0, to = reference.size();
  while (from < to && isControlOrSpace(reference.at(from))) ++from;
  while (to > from && isControlOrSpace(reference.at(to - 1))) --to;
  QString out;
  out.reserve(to - from);
  for (const QChar c : QStringView(reference).mid(from, to - from)) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    out += c == u'\\' ? QChar(u'/') : c;
  }
  return out;
}

bool isWeb(const QUrl &url) {
  const QString scheme = url.scheme();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace

QString resolve(const QString &pageUrl, const QString &reference) {
  QString page = cleaned(pageUrl);
  if (!page.contains(QLatin1String("://"))) page.prepend(QLatin1String("http://"));
  const QUrl base(page, QUrl::TolerantMode);
  if (!base.isValid() || !isWeb(base)) return QString();
  // An empty reference is the page itself, which QUrl would not take.
  const QString written = cleaned(reference);
  const QUrl ref(written, QUrl::TolerantMode);
  if (!written.isEmpty() && !ref.isValid()) return QString();
  QUrl url = written.isEmpty() ? base : base.resolved(ref);
  if (!url.isValid() || !isWeb(url)) return QString();
  url.setFragment(QString());
  if (url.port() == (url.scheme() == QLatin1String("https") ? 443 : 80)) url.setPort(-1);
  if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
  return url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
}

bool isSchemeName(QStringView name) {
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (!isSchemeChar(name.at(i), i == 0)) return false;
  return true;
}

void SplitUrl(const QString &url, QString &proto, QString &user, QString &pass, QString &host, QString &port,
              QString &path) {
  proto = QStringLiteral("http");
  user.clear();
  pass.clear();
  host.clear();
  port.clear();
  path.clear();

  QString rest = url;
  const qsizetype sep = url.indexOf(QLatin1String("://"));
  if (sep >= 0 && isSchemeName(QStringView(url).left(sep))) {
    proto = url.left(sep);
    rest = url.mid(sep + 3);
  }

  qsizetype end = 0;
  while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?' && rest.at(end) != u'#') ++end;
  if (end < rest.size() && rest.at(end) == u'/') path = rest.mid(end);
  QString authority = rest.left(end);

  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    const QString info = authority.left(at);
    authority = authority.mid(at + 1);
    const qsizetype colon = info.indexOf(u':');
    user = colon < 0 ? info : info.left(colon);
    if (colon >= 0) pass = info.mid(colon + 1);
  }

  const qsizetype colon = authority.lastIndexOf(u':');
  if (colon >= 0 && !authority.mid(colon).contains(u']')) {
    host = authority.left(colon);
    port = authority.mid(colon + 1);
  } else {
    host = authority;
  }
}

}  // namespace webaddress
