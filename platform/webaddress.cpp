#include "webaddress.h"

#include <QUrl>

namespace webaddress {

namespace {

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

}  // namespace webaddress
