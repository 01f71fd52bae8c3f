#include "workbench/window/afterinput.h"

#include <QPointer>
#include <QWidget>

namespace {

// Delivers the watched event to the widget itself, then runs the follow-up.
// Filters installed on the widget after this one still see the event first;
// filters installed before it are passed over for this event type.
class AfterInputFilter : public QObject {
 public:
  AfterInputFilter(QWidget *widget, QEvent::Type type, InputFollowUp prepare)
      : QObject(widget), widget_(widget), type_(type), prepare_(std::move(prepare)) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    // A disabled widget still passes its input through its filters; it is no
    // input to act on, and the widget's parent should get it as usual.
    if (watched != widget_ || event->type() != type_ || delivering_ || !widget_->isEnabled()) return false;
    const std::function<void()> followUp = prepare_(event);
    const QPointer<QWidget> alive(widget_);
    delivering_ = true;
    static_cast<QObject *>(widget_)->event(event);
    if (!alive) return true;  // this filter went with the widget
    delivering_ = false;
    if (followUp) followUp();
    return true;
  }

 private:
  QWidget *widget_;
  QEvent::Type type_;
  InputFollowUp prepare_;
  bool delivering_ = false;
};

class BeforeInputFilter : public QObject {
 public:
  BeforeInputFilter(QWidget *widget, QEvent::Type type, std::function<void(QEvent *)> watch)
      : QObject(widget), widget_(widget), type_(type), watch_(std::move(watch)) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == widget_ && event->type() == type_ && widget_->isEnabled()) watch_(event);
    return false;
  }

 private:
  QWidget *widget_;
  QEvent::Type type_;
  std::function<void(QEvent *)> watch_;
};

}  // namespace

void beforeInput(QWidget *widget, QEvent::Type type, std::function<void(QEvent *event)> watch) {
  widget->installEventFilter(new BeforeInputFilter(widget, type, std::move(watch)));
}

void afterInput(QWidget *widget, QEvent::Type type, InputFollowUp prepare) {
  widget->installEventFilter(new AfterInputFilter(widget, type, std::move(prepare)));
}
