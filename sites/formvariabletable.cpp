/*
 * Builds the captions of the form variable table and the matching rows of a site definition, in
 * the same order: 22 fixed rows, then Keyword1 to Keyword16, 38 in all.
 */
#include "sites/formvariabletable.h"

#include "sites/sitedefinition.h"

namespace formvariables {

const QStringList &captions() {
  // Built once on the first call and returned by reference.
  static const QStringList rows = [] {
    QStringList r = {"Site_Name", "Site_Url",    "Cgi_Url",  "Name",     "Last Name", "Email", "Company", "Address1",
                     "Address2",  "Country",     "City",     "State",    "Zip",       "Phone", "Fax",     "URL",
                     "Title",     "Description", "Catagory", "Cat_Type", "Method",    "Hidden"};
    for (int n = 1; n <= 16; ++n) r << QStringLiteral("Keyword%1").arg(n);
    return r;
  }();
  return rows;
}

QStringList rowsOf(const SiteDefinition &def, const QString &methodRow) {
  using F = SiteField;
  // The Method row shows POST or GET from the definition when it has a cgi_url; without one it
  // shows methodRow as passed in.
  QStringList rows = {
      def.name,
      def[F::Site_Url],
      def[F::cgi_url],
      def[F::Your_Name],
      def[F::Last_name],
      def[F::Email_Name],
      def[F::Company_Name],
      def[F::Address1_name],
      def[F::Address2_Name],
      def[F::Country_Name],
      def[F::City_Name],
      def[F::State_Name],
      def[F::Zip_Name],
      def[F::Phone_Name],
      def[F::Fax_Name],
      def[F::Url_Name],
      def[F::Title_Name],
      def[F::Desc_Name],
      def[F::Catagory_Name],
      def[F::Cat_Type],
      def[F::cgi_url].isEmpty() ? methodRow : (def.isPost() ? QStringLiteral("POST") : QStringLiteral("GET")),
      def[F::Hidden]};
  // Keyword fields follow from 1 to 16, matching the captions.
  for (int n = 1; n <= 16; ++n) rows << def[SiteDefinition::keyField(n)];
  return rows;
}

}  // namespace formvariables
