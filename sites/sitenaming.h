#pragma once
// The name a new site gets from its page's host: "www.ffa-links.com" gives
// "ffa-links", numbered "ffa-links1", "ffa-links2", ... while the name occurs
// in the site list.

#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/namelist.h"

namespace sitenaming {

// The host without a leading "www." (the first four characters are dropped
// whenever the host holds "www." anywhere), up to its first "."; empty when
// no "." is left. Only ASCII letters, digits, "-" and "_" are kept, so the
// name can always be stored.
QString baseSiteName(const QString &pageUrl);

// base for n = 0, else base followed by n.
QString candidate(const QString &base, qint64 n);

// The numbers of the names made of a base and a number that a list of names
// takes: a name is taken when it occurs anywhere inside a listed name, case
// ignored ("ffa" inside "buffalo", "word1" inside "xword1"). Where the base
// occurs in a listed name, the digits after it take every number they begin
// with ("word10" takes word1 and word10), so each listed name is read once,
// however many numbers are tried.
class TakenNumbers {
 public:
  TakenNumbers(const QString &base, const QStringList &names);
  TakenNumbers(const QString &base, const NameList &names);
  // A name that joined the list.
  void add(const QString &name);
  // base followed by n (the base alone for 0) occurs in a listed name.
  bool taken(qint64 n) const;
  // The smallest n from `from` on that is not taken.
  qint64 firstFree(qint64 from) const;

 private:
  QString base_;  // upper case
  bool baseTaken_ = false;
  QSet<qint64> taken_;
};

// The first candidate that does not occur in the names.
QString numberedSiteName(const QString &base, const QStringList &names);

}  // namespace sitenaming
