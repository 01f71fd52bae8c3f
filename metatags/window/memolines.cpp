/*
 * Reads a memo block by block so each line's characters come back unchanged, and refills it from
 * lines joined by line feeds.
 */
#include "metatags/window/memolines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

QStringList memoLines(const QPlainTextEdit *memo) {
  const QTextDocument *document = memo->document();
  if (document->isEmpty()) return {};
  QStringList lines;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) lines << block.text();
  return lines;
}

void setMemoLines(QPlainTextEdit *memo, const QStringList &lines) { memo->setPlainText(lines.join(u'\n')); }
