#pragma once
// Limits on edits that bind the user's typing only. A QLineEdit otherwise
// cuts every text it is given, set in code too, at its maxLength (32767 by
// default); both functions lift that cut, so a stored value of any length is
// shown and saved whole.

class QLineEdit;

// The user may not type the text beyond maxLength characters; a longer paste
// is cut at the limit.
void limitTyping(QLineEdit *edit, int maxLength);

// No limit at all.
void noLengthLimit(QLineEdit *edit);
