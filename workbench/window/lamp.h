#pragma once

#include <QFrame>

// A run's lamp: red while idle, green while a run is active, yellow
// while it is paused.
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
