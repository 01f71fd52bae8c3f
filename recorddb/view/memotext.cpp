/*
 * Converts between a text document's line separators and CR LF text, in both directions, for plain
 * and rich edits alike.
 */
#include "recorddb/view/memotext.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// toRawText keeps paragraph separators (U+2029) and soft line separators (U+2028) as they are, so
// both become CR LF.
QString crLfText(const QTextDocument &document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return text;
}

// CR LF is replaced first so it becomes one LF rather than two; "a\r\nb\rc" gives "a\nb\nc".
QString lfText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

QString memoText(const QPlainTextEdit &memo) { return crLfText(*memo.document()); }

QString memoText(const QTextEdit &edit) { return crLfText(*edit.document()); }

void setMemoText(QPlainTextEdit &memo, const QString &text) { memo.setPlainText(lfText(text)); }

void setMemoText(QTextEdit &edit, const QString &text) { edit.setPlainText(lfText(text)); }
