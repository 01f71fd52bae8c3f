#pragma once
// One line of a site database: the site's name, "=", then 37 fields each
// followed by "|". Nothing is escaped, so a field can hold neither "|" nor a
// line break, and the name cannot hold "=".

#include <QString>

#include <array>

enum class SiteField : int {
  Site_Url,
  cgi_url,
  Title_Name,
  Url_Name,
  Email_Name,
  Desc_Name,
  Catagory_Name,
  Cat_Type,
  Your_Name,
  Hidden,
  Last_name,
  Company_Name,
  Address1_name,
  Address2_Name,
  City_Name,
  State_Name,
  Zip_Name,
  Phone_Name,
  Fax_Name,
  Method,
  Key1_Name,
  Key2_Name,
  Key3_Name,
  Key4_Name,
  Key5_Name,
  Key6_Name,
  Key7_Name,
  Key8_Name,
  Key9_Name,
  Key10_Name,
  Key11_Name,
  Key12_Name,
  Key13_Name,
  Key14_Name,
  Key15_Name,
  Key16_Name,
  Country_Name,
};

struct SiteDefinition {
  static constexpr int FieldCount = 37;

  QString name;
  // The method field keeps the text as read; only isPost() interprets it.
  std::array<QString, FieldCount> fields;

  QString &operator[](SiteField f) { return fields[std::size_t(f)]; }
  const QString &operator[](SiteField f) const { return fields[std::size_t(f)]; }

  // Keyword variable n, 1 to 16.
  static SiteField keyField(int n) { return SiteField(int(SiteField::Key1_Name) + n - 1); }

  // POST only when the method field is exactly "POST"; anything else is GET.
  bool isPost() const;
  void setPost(bool post);

  // The text before the line's first "=", empty when it has none.
  static QString nameOf(const QString &line);

  // Fields are read up to each "|"; once none is left the remaining fields
  // are empty and any trailing text is ignored. A line without "=" has no
  // definition text: empty name and fields.
  static SiteDefinition parse(const QString &line);

  // Name, "=", every field followed by "|", the method as "POST" or "GET".
  QString format() const;

  // A line that would read back as what was stored: no "|", CR, LF or NUL in
  // a field, no "=", CR, LF or NUL in the name.
  bool isStorable() const;
};
