#pragma once
// Look-ups in the category map, an INI file the program only reads. Section
// "CatType" lists the category types; the section named after a type lists
// the categories its sites offer; section "Sub" + type maps each of the
// program's categories to the value such a site expects.

#include <QString>
#include <QStringList>

#include "platform/namelist.h"

class TIniFile;

namespace categorymap {

// Key names of "CatType" in file order.
QStringList categoryTypes(const TIniFile &map);

// Key names of the type's own section, in the map's bytes; empty when it has
// none.
NameList typeCategories(const TIniFile &map, const QString &type);

// The value a site of this type expects for one of the program's categories;
// empty when the map has none.
QString siteCategory(const TIniFile &map, const QString &type, const QString &category);

}  // namespace categorymap
