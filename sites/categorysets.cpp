/*
 * Holds the three fixed category lists and a bit set of which of their names occur in option
 * texts. watched() builds one list of every distinct name, from set 3 down to set 1, then "Other".
 * NamesSeen::add sets bit i when name i occurs in a text. has() reads one name's bit, and
 * categoryType() checks each set in turn for all its bits.
 */
#include "sites/categorysets.h"

namespace categorysets {

const QStringList &names(int type) {
  static const QStringList set3 = {"Automotive", "Business",      "Communications", "Community",     "Computers",
                                   "Consumer",   "Education",     "Employment",     "Entertainment", "Finance",
                                   "Government", "Health",        "Internet",       "Manufacturing", "Media",
                                   "Medical",    "Miscellaneous", "News",           "Opportunities", "Personal",
                                   "Politics",   "Publishing",    "Recreation",     "Reference",     "Religion",
                                   "Sci-Tech",   "Services",      "Transportation", "Travel",        "Web_Stuff"};
  static const QStringList set2 = {"Business", "Computers", "Education",  "Entertainment", "Government",
                                   "Personal", "Health",    "Recreation", "Web Stuff",     "Miscellaneous"};
  static const QStringList set1 = {"Business",   "Computers", "Education",    "Entertainment",
                                   "Government", "Personal",  "Miscellaneous"};
  static const QStringList none;
  switch (type) {
    case 3:
      return set3;
    case 2:
      return set2;
    case 1:
      return set1;
    default:
      return none;
  }
}

namespace {

// Every name of the sets once, then the fallback word no set holds.
const QStringList &watched() {
  // Built once on first use. The order, set 3 first, fixes each name's bit. Set 2 adds only "Web
  // Stuff", since set 3 spells it "Web_Stuff", and set 1 adds nothing: 30 + 1 + "Other" = 32 bits,
  // within the 64 of seen_.
  static const QStringList names = [] {
    QStringList all;
    for (int type = 3; type >= 1; --type)
      for (const QString &name : categorysets::names(type))
        if (!all.contains(name)) all << name;
    all << QStringLiteral("Other");
    return all;
  }();
  return names;
}

}  // namespace

void NamesSeen::add(const QString &optionText) {
  const QStringList &names = watched();
  for (qsizetype i = 0; i < names.size(); ++i)
    if (optionText.contains(names.at(i), Qt::CaseSensitive)) seen_ |= quint64(1) << i;
}

bool NamesSeen::has(const QString &name) const {
  const qsizetype at = watched().indexOf(name);
  // A name that is not watched gives -1 and so false.
  return at >= 0 && (seen_ >> at & 1);
}

int NamesSeen::categoryType() const {
  // Larger sets are tried first: a page offering all 30 names also holds every name of set 1, yet
  // is reported as 3.
  for (int type = 3; type >= 1; --type) {
    bool all = true;
    for (const QString &name : names(type)) all = all && has(name);
    if (all) return type;
  }
  return 0;
}

QString crawlerTypeName(int type) { return QStringLiteral("Cat%1").arg(type); }

}  // namespace categorysets
