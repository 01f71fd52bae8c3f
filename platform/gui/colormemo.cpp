/*
 * Colours the memo through a highlighter that reads the memo's rule list by reference, so setRules
 * only replaces the list and rehighlights. Each line is scanned once per rule, in order, and later
 * formats overwrite earlier ones. A span still open at a line's end is passed to the next line
 * through the block state.
 */
#include "platform/gui/colormemo.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <algorithm>

namespace {

class RuleHighlighter : public QSyntaxHighlighter {
 public:
  RuleHighlighter(QTextDocument *document, const QList<ColorRule> &rules)
      : QSyntaxHighlighter(document), rules_(rules) {}

 protected:
  // The block state holds one bit per span rule that runs across lines: set
  // when that span is still open at the end of the line.
  void highlightBlock(const QString &line) override {
    // A block that has no state yet reports -1, which is read here as no span open.
    const int before = qMax(previousBlockState(), 0);
    int after = 0;
    int nextBit = 1;
    for (qsizetype i = 0; i < rules_.size(); ++i) {
      const ColorRule &rule = rules_.at(i);
      if (rule.start.isEmpty()) continue;
      QTextCharFormat format;
      format.setForeground(rule.color);
      int bit = 0;
      if (rule.acrossLines && !rule.end.isEmpty()) {
        bit = nextBit;
        nextBit <<= 1;
      }

      if (rule.end.isEmpty()) {
        // The search resumes after each match, so in "aaa" the word "aa" is coloured once, at 0.
        for (qsizetype at = line.indexOf(rule.start, 0, rule.cs); at >= 0;
             at = line.indexOf(rule.start, at + rule.start.size(), rule.cs))
          setFormat(int(at), int(rule.start.size()), format);
        continue;
      }

      bool open = rule.acrossLines && (before & bit);
      qsizetype from = 0;
      qsizetype spanStart = 0;
      while (true) {
        if (!open) {
          spanStart = line.indexOf(rule.start, from, rule.cs);
          if (spanStart < 0) break;
          from = spanStart + rule.start.size();
          open = true;
        }
        const qsizetype close = line.indexOf(rule.end, from, rule.cs);
        if (close < 0) {
          setFormat(int(spanStart), int(line.size() - spanStart), format);
          if (rule.acrossLines) after |= bit;
          break;
        }
        from = close + rule.end.size();
        setFormat(int(spanStart), int(from - spanStart), format);
        open = false;
      }
    }
    setCurrentBlockState(after);
  }

 private:
  const QList<ColorRule> &rules_;
};

}  // namespace

TColorMemo::TColorMemo(QWidget *parent)
    : QPlainTextEdit(parent), highlighter_(new RuleHighlighter(document(), rules_)) {}

void TColorMemo::setRules(const QList<ColorRule> &rules) {
  // Block states are ints, so a 32nd bit would make the state negative, and qMax would then read
  // it as nothing open.
  Q_ASSERT(std::count_if(rules.begin(), rules.end(),
                         [](const ColorRule &r) { return r.acrossLines && !r.end.isEmpty(); }) <= 31);
  rules_ = rules;
  highlighter_->rehighlight();
}
