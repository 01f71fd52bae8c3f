/*
 * Gives a new site a base name from its page's host and numbers it until that name is unused.
 * TakenNumbers reads each listed name once, in upper case. It records whether the base occurs and
 * every number spelled by the digits after each occurrence. firstFree then counts up from a start
 * past the recorded numbers. numberedSiteName combines both for a plain string list.
 */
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
  // Only the part before the first dot is filtered: "my.site.org" gives "my".
  for (const QChar c : QStringView(host).left(dot))
    if (nameChar(c)) base += c;
  return base;
}

QString candidate(const QString &base, qint64 n) { return n == 0 ? base : base + QString::number(n); }

TakenNumbers::TakenNumbers(const QString &base, const QStringList &names) : base_(text::asciiUpper(base)) {
  for (const QString &name : names) add(name);
}

TakenNumbers::TakenNumbers(const QString &base, const NameList &names) : base_(text::asciiUpper(base)) {
  for (qsizetype i = 0; i < names.size(); ++i) add(names.at(i));
}

void TakenNumbers::add(const QString &name) {
  // Numbers beyond this many digits are never reached.
  constexpr int MaxDigits = 18;
  const QString upper = text::asciiUpper(name);
  // An empty base matches at every position, including the end, and the break below ends the loop
  // there.
  for (qsizetype at = upper.indexOf(base_); at >= 0 && at <= upper.size(); at = upper.indexOf(base_, at + 1)) {
    baseTaken_ = true;
    qint64 n = 0;
    // At most 18 digits are read, so n stays within qint64.
    for (qsizetype i = at + base_.size(); i < upper.size() && i - at - base_.size() < MaxDigits; ++i) {
      const char16_t digit = upper.at(i).unicode();
      // A leading zero takes nothing, since no candidate is written "01". "WORD105" takes 1, 10
      // and 105.
      if (digit < u'0' || digit > u'9' || (n == 0 && digit == u'0')) break;
      n = n * 10 + (digit - u'0');
      taken_.insert(n);
    }
    if (at == upper.size()) break;
  }
}

bool TakenNumbers::taken(qint64 n) const { return n == 0 ? baseTaken_ : taken_.contains(n); }

qint64 TakenNumbers::firstFree(qint64 from) const {
  // Only finitely many numbers are taken, so this loop ends.
  qint64 n = from;
  while (taken(n)) ++n;
  return n;
}

QString numberedSiteName(const QString &base, const QStringList &names) {
  // An empty name is free: it occurs nowhere.
  if (base.isEmpty()) return base;
  return candidate(base, TakenNumbers(base, names).firstFree(0));
}

}  // namespace sitenaming
