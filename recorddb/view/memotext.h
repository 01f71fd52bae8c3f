#pragma once
// The text of a multi-line edit as the program stores it: its lines joined
// by CR LF, character for character. toPlainText() would turn no-break
// spaces into blanks; a soft line break (Shift+Enter) counts as a line break.

#include <QString>

class QPlainTextEdit;
class QTextEdit;

QString memoText(const QPlainTextEdit &memo);
QString memoText(const QTextEdit &edit);

// Shows the text, taking CR LF, a lone CR or a lone LF as a line break.
void setMemoText(QPlainTextEdit &memo, const QString &text);
void setMemoText(QTextEdit &edit, const QString &text);
