#include "typinglimit.h"

#include <QLineEdit>
#include <QValidator>

#include <limits>

namespace {

// Refuses an edit that makes the text longer than the limit. A text the
// program set beyond the limit may still be shortened or edited in place, as
// long as it does not grow.
class TypingLimit : public QValidator {
 public:
  TypingLimit(int maxLength, QLineEdit *edit) : QValidator(edit), maxLength_(maxLength), current_(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { current_ = text.size(); });
  }
  State validate(QString &input, int &) const override {
    return input.size() <= maxLength_ || input.size() <= current_ ? Acceptable : Invalid;
  }

 private:
  qsizetype maxLength_;
  qsizetype current_;
};

}  // namespace

void noLengthLimit(QLineEdit *edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

void limitTyping(QLineEdit *edit, int maxLength) {
  noLengthLimit(edit);
  edit->setValidator(new TypingLimit(maxLength, edit));
}
