#include "platform/gui/memolines.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "platform/text.h"

QStringList memoLines(const QPlainTextEdit *memo) { return text::splitLines(memo->document()->toRawText()); }

// A last empty line needs a line break of its own after it.
void setMemoLines(QPlainTextEdit *memo, const QStringList &lines) {
  QString text = lines.join(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) text += u'\n';
  memo->setPlainText(text);
}
