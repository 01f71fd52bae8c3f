#pragma once
// A limit on what the user may type into an edit. Unlike setMaxLength it
// never cuts text the program sets: a stored value longer than the limit is
// shown and saved whole.

class QLineEdit;

void limitTyping(QLineEdit *edit, int maxLength);
