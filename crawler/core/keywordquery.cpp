/*
 * Counts the keyword combinations, turns a combination number into four line indexes, and builds
 * the encoded boolean query and the engine URL from them. BuildQuery relies on combinationAt,
 * which relies on searchStringCount to reject numbers past the end. An empty list makes the count
 * 0, so every number is rejected and the divisions below never see a zero size.
 */
#include "crawler/core/keywordquery.h"

#include <limits>

#include "platform/text.h"

qint64 searchStringCount(const KeywordLists &lists) {
  qint64 count = 1;
  for (const QStringList *list : {&lists.Terms1, &lists.Terms2, &lists.Bonus1, &lists.Bonus2}) {
    // Once the product would pass qint64 it stays at the largest value, and a later empty list
    // still brings it to 0, since max times 0 does not overflow.
    if (__builtin_mul_overflow(count, qint64(list->size()), &count)) count = std::numeric_limits<qint64>::max();
  }
  return count;
}

std::optional<KeywordCombination> combinationAt(const KeywordLists &lists, qint64 m) {
  const qint64 count = searchStringCount(lists);
  if (m < 1 || m > count) return std::nullopt;
  // Mixed-radix digits with Bonus2 fastest: with Terms2, Bonus1 and Bonus2 of 2, 2 and 3 lines, m
  // = 8 gives rest 7, l = 7 % 3 = 1, rest 2, k = 0, rest 1, j = 1, i = 0.
  qint64 rest = m - 1;
  KeywordCombination c;
  c.l = rest % lists.Bonus2.size();
  rest /= lists.Bonus2.size();
  c.k = rest % lists.Bonus1.size();
  rest /= lists.Bonus1.size();
  c.j = rest % lists.Terms2.size();
  c.i = rest / lists.Terms2.size();
  return c;
}

QString encodeKeywordLine(const QString &line) {
  // Qt leaves "-._~" alone; form encoding keeps "*" and the space (as "+")
  // and encodes "~".
  QByteArray encoded = text::toBytes(line).toPercentEncoding(" *", "~");
  // toPercentEncoding leaves spaces as they are because they are excluded, and they become "+"
  // only here.
  return text::fromBytes(encoded.replace(' ', '+'));
}

bool BuildQuery(const KeywordLists &lists, qint64 m, QString &QueryText) {
  const std::optional<KeywordCombination> c = combinationAt(lists, m);
  if (!c) return false;
  QueryText = QStringLiteral("(") + encodeKeywordLine(lists.Terms1.at(c->i)) + QStringLiteral(")+and+(") +
              encodeKeywordLine(lists.Terms2.at(c->j)) + QStringLiteral(")+and+(") +
              encodeKeywordLine(lists.Bonus1.at(c->k)) + QStringLiteral(")+and+(") +
              encodeKeywordLine(lists.Bonus2.at(c->l)) + QStringLiteral(")");
  return true;
}

QString engineQueryUrl(const QString &EngineRoot, const QString &QueryText) {
  return EngineRoot + QStringLiteral("/cgi-bin/query?pg=aq&q=") + QueryText + QStringLiteral("&r=ffa&stq=0&c9k");
}
