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

int categoryType(const QString &optionText) {
  for (int type = 3; type >= 1; --type) {
    bool all = true;
    for (const QString &name : names(type))
      if (!optionText.contains(name, Qt::CaseSensitive)) {
        all = false;
        break;
      }
    if (all) return type;
  }
  return 0;
}

QString crawlerTypeName(int type) { return QStringLiteral("Cat%1").arg(type); }

}  // namespace categorysets
