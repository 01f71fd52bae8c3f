#pragma once
// A memo's text as lines, character for character: the document's own
// lines, where toPlainText() would turn no-break spaces into blanks. An
// empty memo has no lines.

#include <QStringList>

class QPlainTextEdit;

QStringList memoLines(const QPlainTextEdit *memo);
void setMemoLines(QPlainTextEdit *memo, const QStringList &lines);
