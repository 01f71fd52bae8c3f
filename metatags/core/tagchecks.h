#pragma once
// What a tag set may hold. Its name becomes a file name and an INI section
// name; its values become INI lines of 8-bit text.

#include <QString>

#include "sites/sessionname.h"

// Checked like a session name: that check already refuses a name starting
// with ".", whose file would be hidden (and ".." names no tag).
inline SessionNameRefusal checkTagName(const QString &name) { return checkSessionName(name); }

// Empty when `value` can be stored in a tag set; otherwise the warning to
// show, naming the field by its label: a line break or NUL would split or
// cut the INI line.
QString unstorableText(const QString &label, const QString &value);
