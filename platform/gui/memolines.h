#pragma once
// The lines of a multi-line edit, as every window reads and stores them: its
// text split at each line break, Enter and Shift+Enter alike, character for
// character (toPlainText() would turn no-break spaces into blanks). An empty
// memo has no lines, and a final line break ends the last line rather than
// starting an empty one. setMemoLines shows lines so that memoLines gives
// the same lines back.

#include <QStringList>

class QPlainTextEdit;

QStringList memoLines(const QPlainTextEdit *memo);
void setMemoLines(QPlainTextEdit *memo, const QStringList &lines);
