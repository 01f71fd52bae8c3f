/*
 * Draws the lamp as a fixed 18 by 18 raised panel filled with the colour last set, red from the
 * start.
 */
#include "workbench/window/lamp.h"

#include <QPalette>

TLamp::TLamp(QWidget *parent) : QFrame(parent) {
  setFixedSize(18, 18);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  setColor(Red);
}

void TLamp::setColor(Color color) {
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, color == Red ? Qt::red : color == Yellow ? Qt::yellow : Qt::green);
  setPalette(p);
}
