#include "crawler/core/formrecord.h"

#include <array>

#include "sites/formvariabletable.h"
#include "sites/sitedefinition.h"

namespace formrecord {

namespace {

// The table row of each SiteDefinition field, in field order: Site_Url,
// cgi_url, Title_Name, Url_Name, Email_Name, Desc_Name, Catagory_Name,
// Cat_Type, Your_Name, Hidden, Last_name, Company_Name, Address1_name,
// Address2_Name, City_Name, State_Name, Zip_Name, Phone_Name, Fax_Name, the
// method, Key1_Name to Key16_Name, Country_Name.
constexpr std::array<int, SiteDefinition::FieldCount> FieldRows = {1,  2,  16, 15, 5,  17, 18, 19, 3,  21, 4,  6,  7,
                                                                   8,  10, 11, 12, 13, 14, 20, 22, 23, 24, 25, 26, 27,
                                                                   28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 9};

bool breaksField(const QString &value) {
  return value.contains(u'|') || value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0));
}

}  // namespace

QStringList emptyRows() {
  QStringList rows;
  rows.resize(formvariables::RowCount);
  return rows;
}

QString recordLine(const QStringList &rows) {
  QString line = rows.value(formvariables::SiteNameRow) + u'=';
  for (int row : FieldRows) line += rows.value(row) + u'|';
  return line;
}

bool isStorable(const QStringList &rows) {
  if (rows.value(formvariables::SiteNameRow).contains(u'=')) return false;
  for (const QString &value : rows)
    if (breaksField(value)) return false;
  return true;
}

QStringList recordRows(const QString &name, const QString &record) {
  QStringList rows = emptyRows();
  rows[formvariables::SiteNameRow] = name;
  qsizetype at = 0;
  for (int row : FieldRows) {
    const qsizetype bar = record.indexOf(u'|', at);
    if (bar < 0) break;
    rows[row] = record.mid(at, bar - at);
    at = bar + 1;
  }
  return rows;
}

}  // namespace formrecord
