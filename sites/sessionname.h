#pragma once
// Session names become file names and INI section names, so a few are
// refused. Tag set names follow the same rule.

#include <QString>

enum class SessionNameRefusal {
  None,
  Reserved,  // "LIST" or "SESSION" in any case: the index's own sections
  // "/", "\" or a control character; also a name starting with "." (its
  // files would be hidden) or too long for its file's name (with the
  // temporary name it is written under)
  BadChar,
  Empty,
};

// "/", "\" or a control character (below 0x20, or 0x7F).
bool hasBadNameChar(const QString &name);

// The first refusal that applies, in the order reserved, bad char, empty.
SessionNameRefusal checkSessionName(const QString &name);

// Whether a name (one read from an index, say) can name the session's files:
// neither bad char nor empty by checkSessionName. A reserved name can.
bool isUsableSessionFileName(const QString &name);

// The name as the index gives it back: its bytes in the program's code page,
// read again. Files are named from this, so the name on disk and the name in
// the index always agree.
QString indexedName(const QString &name);
