#pragma once
// Records every line added to a log memo, also the ones the memo has dropped
// again to keep its length: the memo only ever appends at its end, drops
// lines at its start and is cleared.

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>

class LogRecorder {
 public:
  explicit LogRecorder(QPlainTextEdit *memo) : document_(memo->document()) {
    QObject::connect(document_, &QTextDocument::contentsChange, document_,
                     [this](int position, int, int added) { changed(position, added); });
  }

  // Lines in the order they were added, since the recorder was made.
  QStringList lines() const { return lines_; }

 private:
  void changed(int position, int added) {
    const QString text = document_->toPlainText();
    // Text added at the end: a first line, or "\n" + line after others.
    if (added > 0 && position + added == text.size()) {
      QString piece = text.mid(position, added);
      if (piece.startsWith(u'\n')) piece.remove(0, 1);
      for (const QString &line : piece.split(u'\n')) lines_ << line;
    }
  }

  QTextDocument *document_;
  QStringList lines_;
};
