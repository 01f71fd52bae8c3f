#pragma once
// Plain-text memo that colours its text by rules its owner gives. A rule is
// either a word, coloured wherever it occurs (also inside longer words), or a
// span from an opening text to a closing text, both included, optionally
// running over several lines. Rules apply in the order given; where two
// cover the same character the later one's colour shows.

#include <QColor>
#include <QList>
#include <QPlainTextEdit>
#include <QString>

class QSyntaxHighlighter;

struct ColorRule {
  QString start;  // the word, or the text that opens a span
  QString end;    // empty for a word rule
  QColor color;
  Qt::CaseSensitivity cs = Qt::CaseSensitive;
  bool acrossLines = false;  // an unclosed span goes on into the next lines

  static ColorRule word(const QString &text, const QColor &color, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return {text, {}, color, cs, false};
  }
  static ColorRule span(const QString &open, const QString &close, const QColor &color, bool acrossLines,
                        Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return {open, close, color, cs, acrossLines};
  }
};

class TColorMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TColorMemo(QWidget *parent = nullptr);

  // At most 31 of the spans may run across lines.
  void setRules(const QList<ColorRule> &rules);
  const QList<ColorRule> &rules() const { return rules_; }

 private:
  QList<ColorRule> rules_;
  QSyntaxHighlighter *highlighter_;
};
