#pragma once
// One site of the crawler's list as the rows of its form variable table
// (formvariabletable.h) and back. The line is row 0, "=", then the rows
// that hold the fields of a SiteDefinition in field order, each followed by
// "|"; values go in exactly as they stand.

#include <QString>
#include <QStringList>

namespace formrecord {

// 38 empty rows.
QStringList emptyRows();

// The SiteDefinition line of the rows.
QString recordLine(const QStringList &rows);

// A line that reads back as these rows: no "|", CR, LF or NUL in any value
// and no "=" in the name (row 0).
bool isStorable(const QStringList &rows);

// The rows showing a site: its name in row 0 and the fields of its record
// (the text after "name=") in the rows they belong to, each field ending at
// the next "|"; rows left over once no "|" is left are empty.
QStringList recordRows(const QString &name, const QString &record);

}  // namespace formrecord
