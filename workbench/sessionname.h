#pragma once
// Session names become file names and INI section names, so a few are
// refused. Tag set names follow the same rule.

#include <QString>

enum class SessionNameRefusal {
  None,
  Reserved,   // "LIST" or "SESSION" in any case: the index's own sections
  BadChar,    // "/", "\" or a control character
  Empty,
};

// "/", "\" or a control character (below 0x20, or 0x7F).
bool hasBadNameChar(const QString &name);

// The first refusal that applies, in the order reserved, bad char, empty.
SessionNameRefusal checkSessionName(const QString &name);

// The name as the index gives it back: its bytes in the program's code page,
// read again. Files are named from this, so the name on disk and the name in
// the index always agree.
QString indexedName(const QString &name);
