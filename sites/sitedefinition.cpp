/*
 * Reads and writes one site database line: the name, "=", then each field ended by "|". A
 * definition reads back as written only when isStorable accepts it. format rewrites the method
 * field as "POST" or "GET".
 */
#include "sites/sitedefinition.h"

namespace {

const QString kPost = QStringLiteral("POST");
const QString kGet = QStringLiteral("GET");

// A CR, LF or NUL would split or cut the line short when the database file is read back.
bool breaksLine(const QString &s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); }

}  // namespace

bool SiteDefinition::isPost() const { return (*this)[SiteField::Method] == kPost; }

void SiteDefinition::setPost(bool post) { (*this)[SiteField::Method] = post ? kPost : kGet; }

QString SiteDefinition::nameOf(const QString &line) {
  const qsizetype eq = line.indexOf(u'=');
  return eq < 0 ? QString() : line.left(eq);
}

SiteDefinition SiteDefinition::parse(const QString &line) {
  SiteDefinition def;
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return def;
  def.name = line.left(eq);
  qsizetype pos = eq + 1;
  for (QString &field : def.fields) {
    const qsizetype bar = line.indexOf(u'|', pos);
    // Only fields ended by "|" are kept: "A=x|y" gives "x" in the first field and drops "y".
    if (bar < 0) break;
    field = line.mid(pos, bar - pos);
    pos = bar + 1;
  }
  return def;
}

QString SiteDefinition::format() const {
  QString line = name;
  line += u'=';
  for (int i = 0; i < FieldCount; ++i) {
    // The method is normalised here, so a stored "post" reads back as "GET", because isPost wants
    // exactly "POST".
    line += SiteField(i) == SiteField::Method ? (isPost() ? kPost : kGet) : fields[i];
    line += u'|';
  }
  return line;
}

bool SiteDefinition::isStorable() const {
  if (name.contains(u'=') || breaksLine(name)) return false;
  for (const QString &field : fields)
    if (field.contains(u'|') || breaksLine(field)) return false;
  return true;
}
