#include "typinglimit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

// Cuts what an edit inserts where the text would grow past the limit: a
// keystroke at the limit adds nothing, a paste keeps its first part, as far
// as the limit allows. A text the program set beyond the limit may still be
// shortened or edited in place, as long as it does not grow.
class TypingLimit : public QValidator {
 public:
  TypingLimit(int maxLength, QLineEdit *edit)
      : QValidator(edit), edit_(edit), maxLength_(maxLength), current_(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { current_ = text.size(); });
  }
  State validate(QString &input, int &pos) const override {
    const qsizetype excess = input.size() - std::max(maxLength_, current_);
    if (excess <= 0) return Acceptable;
    // A text set by the program comes with an empty undo history (setText
    // clears it before it validates); refused here, it is still kept whole.
    // What the user typed or pasted is on the history.
    if (!edit_->isUndoAvailable()) return Invalid;
    // The inserted text ends at the cursor, and it is at least the excess.
    const qsizetype end = std::clamp<qsizetype>(pos, excess, input.size());
    input.remove(end - excess, excess);
    pos = int(end - excess);
    return Acceptable;
  }

 private:
  const QLineEdit *edit_;
  qsizetype maxLength_;
  qsizetype current_;
};

}  // namespace

void noLengthLimit(QLineEdit *edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

void limitTyping(QLineEdit *edit, int maxLength) {
  noLengthLimit(edit);
  edit->setValidator(new TypingLimit(maxLength, edit));
}
