#pragma once
// The form variable table: 38 rows of caption and value that show one site
// definition as the form analyser sees it (the auto extractor's sheet and the
// crawler both show one).

#include <QString>
#include <QStringList>

struct SiteDefinition;

namespace formvariables {

enum Row {
  SiteNameRow = 0,
  SiteUrlRow = 1,
  CgiUrlRow = 2,
  NameRow = 3,
  LastNameRow = 4,
  EmailRow = 5,
  CompanyRow = 6,
  Address1Row = 7,
  Address2Row = 8,
  CountryRow = 9,
  CityRow = 10,
  StateRow = 11,
  ZipRow = 12,
  PhoneRow = 13,
  FaxRow = 14,
  UrlRow = 15,
  TitleRow = 16,
  DescriptionRow = 17,
  CatagoryRow = 18,
  CatTypeRow = 19,
  MethodRow = 20,
  HiddenRow = 21,
  Keyword1Row = 22,
};
constexpr int RowCount = 38;

// "Site_Name", "Site_Url", "Cgi_Url", "Name", ... "Keyword16".
const QStringList &captions();

// The values of all rows for a definition. The method row shows "POST" or
// "GET" only when the definition has an action; otherwise it keeps
// methodRow, the value it had.
QStringList rowsOf(const SiteDefinition &def, const QString &methodRow);

}  // namespace formvariables
