#pragma once
// Text the user typed into an editor goes to the files as bytes of the
// program's code page, each value on a line of its own. A character the code
// page cannot hold would be stored as "?", and a line break or NUL would cut
// the value short when it is read back; such text is refused, never changed.

#include <QString>

namespace typedtext {

// The warning for text typed into the field named `field` that cannot be
// stored: it holds CR, LF or NUL, or a character the code page cannot hold
// (named in the warning). Empty when it can be stored.
QString refusal(const QString &field, const QString &text);

// The caption of those warnings.
QString refusalCaption();

}  // namespace typedtext
