#pragma once
// The category lists FFA pages offer, told apart by the names they contain:
// type 3 is the program's own 30 categories, type 2 and type 1 are the
// shorter lists older scripts carried.

#include <QString>
#include <QStringList>

namespace categorysets {

// The names of set 3, 2 or 1, in the order they are tested.
const QStringList &names(int type);

// 3, 2 or 1 for the first set (tested from 3 down) whose every name occurs
// in the text, case-sensitive and also inside longer words; 0 when none.
int categoryType(const QString &optionText);

// How the crawler writes a type: "Cat3", "Cat2" or "Cat1".
QString crawlerTypeName(int type);

}  // namespace categorysets
