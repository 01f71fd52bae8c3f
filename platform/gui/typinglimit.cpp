#include "platform/gui/typinglimit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

// Each line break becomes one space; pos follows the characters before it.
void joinLines(QString &input, int &pos) {
  if (!input.contains(u'\r') && !input.contains(u'\n')) return;
  QString joined;
  joined.reserve(input.size());
  int joinedPos = pos;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = input.at(i);
    if (c == u'\r' && i + 1 < input.size() && input.at(i + 1) == u'\n') {
      if (++i < pos) --joinedPos;
      joined += u' ';
      continue;
    }
    joined += c == u'\r' || c == u'\n' ? QChar(u' ') : c;
  }
  input = joined;
  pos = joinedPos;
}

// Acts on what the user inserts: line breaks become spaces, and where the
// text would grow past the limit (0: none) the insertion is cut: a keystroke
// at the limit adds nothing, a paste keeps its first part, as far as the
// limit allows. A text the program set beyond the limit may still be
// shortened or edited in place, as long as it does not grow.
class SingleLine : public QValidator {
 public:
  SingleLine(int maxLength, QLineEdit *edit)
      : QValidator(edit), edit_(edit), maxLength_(maxLength), current_(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { current_ = text.size(); });
  }
  State validate(QString &input, int &pos) const override {
    // A text set by the program comes with an empty undo history (setText
    // clears it before it validates); refused here, it is still kept whole.
    // What the user typed or pasted is on the history.
    if (!edit_->isUndoAvailable()) return excess(input) <= 0 ? Acceptable : Invalid;
    joinLines(input, pos);
    const qsizetype over = excess(input);
    if (over <= 0) return Acceptable;
    // The inserted text ends at the cursor, and it is at least the excess.
    const qsizetype end = std::clamp<qsizetype>(pos, over, input.size());
    input.remove(end - over, over);
    pos = int(end - over);
    return Acceptable;
  }

 private:
  qsizetype excess(const QString &input) const {
    return maxLength_ > 0 ? input.size() - std::max(maxLength_, current_) : 0;
  }

  const QLineEdit *edit_;
  qsizetype maxLength_;
  qsizetype current_;
};

void singleLine(QLineEdit *edit, int maxLength) {
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setValidator(new SingleLine(maxLength, edit));
}

}  // namespace

void noLengthLimit(QLineEdit *edit) { singleLine(edit, 0); }

void limitTyping(QLineEdit *edit, int maxLength) { singleLine(edit, maxLength); }
