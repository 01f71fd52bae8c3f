#pragma once
// The lines of a settings memo as the crawler counts and uses them: split at
// CR LF, a lone CR or a lone LF. An empty memo has no lines, a final line
// break adds none, and empty lines in the middle count.

#include <QString>
#include <QStringList>

#include "crawler/core/keywordquery.h"

QStringList memoTextLines(const QString &memoText);

// The four keyword memos' texts as lists.
KeywordLists keywordLists(const QString &Terms1, const QString &Terms2, const QString &Bonus1, const QString &Bonus2);
