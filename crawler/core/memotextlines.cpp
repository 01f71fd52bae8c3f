/*
 * Splits memo texts into lines with the platform line splitter and bundles the four keyword memos
 * as lists.
 */
#include "crawler/core/memotextlines.h"

#include "platform/text.h"

QStringList memoTextLines(const QString &memoText) { return text::splitLines(memoText); }

KeywordLists keywordLists(const QString &Terms1, const QString &Terms2, const QString &Bonus1, const QString &Bonus2) {
  return {memoTextLines(Terms1), memoTextLines(Terms2), memoTextLines(Bonus1), memoTextLines(Bonus2)};
}
