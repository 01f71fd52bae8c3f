/*
 * Thin wrappers that read the category map through TIniFile; a missing "Sub" section or key yields
 * an empty string.
 */
#include "sites/categorymap.h"

#include "platform/inifile.h"

namespace categorymap {

QStringList categoryTypes(const TIniFile &map) { return map.ReadSection(QStringLiteral("CatType")); }

NameList typeCategories(const TIniFile &map, const QString &type) { return map.sectionKeys(type); }

QString siteCategory(const TIniFile &map, const QString &type, const QString &category) {
  return map.ReadString(QStringLiteral("Sub") + type, category, QString());
}

}  // namespace categorymap
