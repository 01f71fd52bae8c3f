#pragma once
// An ordered list of names kept in an INI file: section "List" with the keys
// "0" to "n-1", and section "Session" with the key "Count", which each
// rewrite sets to every index in turn (so it ends at n-1 and stays as it was
// for an empty list). No reader uses Count. The saved sessions and the meta
// tag sets keep their indexes this way.

#include <QString>
#include <QStringList>

class TIniFile;

namespace sessionindex {

// As many names as section "List" has lines; name i is the value of key i.
QStringList read(const TIniFile &file);

// Erases section "List" and writes it anew; AppError when the file cannot be
// written.
void write(TIniFile &file, const QStringList &names);

}  // namespace sessionindex
