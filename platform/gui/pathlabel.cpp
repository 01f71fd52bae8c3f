/*
 * Stores the whole path as text and tooltip; painting draws a middle-elided copy fitted to the
 * present contents width instead.
 */
#include "platform/gui/pathlabel.h"

#include <QPainter>

PathLabel::PathLabel(QWidget *parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // A long path must not widen the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PathLabel::setPath(const QString &path) {
  setText(path);
  setToolTip(path);
}

QString PathLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// Twelve average character widths give the squeezed label room to show part of the path.
QSize PathLabel::minimumSizeHint() const {
  return {fontMetrics().averageCharWidth() * 12, QLabel::minimumSizeHint().height()};
}

void PathLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawText(contentsRect(), int(alignment()), shownText());
}
