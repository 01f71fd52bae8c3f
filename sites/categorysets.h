#pragma once
// The category lists FFA pages offer, told apart by the names they contain:
// type 3 is the program's own 30 categories, type 2 and type 1 are the
// shorter lists older scripts carried.

#include <QString>
#include <QStringList>

namespace categorysets {

// The names of set 3, 2 or 1, in the order they are tested.
const QStringList &names(int type);

// Which of the names that decide a category list occur in the option texts
// seen: the names of the three sets and the crawler's fallback words
// "Business", "Miscellaneous" and "Other". A name counts when it occurs in a
// text, case-sensitive and also inside longer words. Each text is tested
// once, however many decisions follow.
class NamesSeen {
 public:
  void add(const QString &optionText);
  // name must be one of the names looked for.
  bool has(const QString &name) const;
  // 3, 2 or 1 for the first set (tested from 3 down) whose every name was
  // seen; 0 when none.
  int categoryType() const;

 private:
  quint64 seen_ = 0;  // bit i: name i of the names looked for
};

// How the crawler writes a type: "Cat3", "Cat2" or "Cat1".
QString crawlerTypeName(int type);

}  // namespace categorysets
