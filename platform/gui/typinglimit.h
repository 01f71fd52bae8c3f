#pragma once
// Single-line edits: limits that bind the user's typing only, and no line
// break from a paste. A QLineEdit otherwise cuts every text it is given, set
// in code too, at its maxLength (32767 by default), and keeps the line
// breaks of a pasted text, which no single-line value of the program may
// hold; both functions lift the cut, so a stored value of any length is shown
// and saved whole, and turn each line break the user pastes or drops (CR LF,
// lone CR or lone LF) into one space.

class QLineEdit;

// The user may not type the text beyond maxLength characters; a longer paste
// is cut at the limit.
void limitTyping(QLineEdit *edit, int maxLength);

// No limit at all.
void noLengthLimit(QLineEdit *edit);
