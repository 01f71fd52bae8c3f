#pragma once

#include <QFrame>

// A lamp: red while idle, green while at work, yellow while paused (the
// submission run's and the auto extractor's).
class TLamp : public QFrame {
  Q_OBJECT
 public:
  enum Color { Red, Yellow, Green };
  explicit TLamp(QWidget *parent = nullptr);
  void setColor(Color color);
  Color color() const { return color_; }

 private:
  Color color_ = Red;
};
