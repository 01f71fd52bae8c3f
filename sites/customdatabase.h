#pragma once
// Custom site databases: plain 8-bit text files of SiteDefinition lines,
// read with the packed lists' line rules and written with CR LF after every
// line, the last one included.

#include <QString>
#include <QStringList>

// AppError when the file cannot be read.
QStringList readCustomDatabase(const QString &fileName);

// Replaces the file in one step; on failure (AppError) the old file stays
// byte for byte as it was.
void writeCustomDatabase(const QString &fileName, const QStringList &lines);
