#include "sites/sitenaming.h"

#include "platform/text.h"
#include "platform/webaddress.h"

namespace sitenaming {

static bool nameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
}

QString baseSiteName(const QString &pageUrl) {
  QString proto, user, pass, host, port, path;
  webaddress::SplitUrl(pageUrl, proto, user, pass, host, port, path);
  if (host.contains(QLatin1String("www."))) host.remove(0, 4);
  const qsizetype dot = host.indexOf(u'.');
  if (dot < 0) return QString();
  QString base;
  for (const QChar c : QStringView(host).left(dot))
    if (nameChar(c)) base += c;
  return base;
}

QString candidate(const QString &base, int n) { return n == 0 ? base : base + QString::number(n); }

SiteNameText::SiteNameText(const QStringList &names) : upper_(text::asciiUpper(names.join(u'\n'))) {}

bool SiteNameText::occurs(const QString &candidate) const {
  return !candidate.isEmpty() && upper_.contains(text::asciiUpper(candidate));
}

QString numberedSiteName(const QString &base, const QStringList &names) {
  const SiteNameText taken(names);
  for (int n = 0;; ++n) {
    const QString name = candidate(base, n);
    if (!taken.occurs(name)) return name;
  }
}

}  // namespace sitenaming
