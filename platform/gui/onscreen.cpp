#include "platform/gui/onscreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr char kPlaced[] = "corvantiPlaced";

QRect availableArea(const QWidget *window) {
  const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void showOnScreen(QWidget *window, QSize size) {
  const bool first = !window->property(kPlaced).toBool();
  window->setProperty(kPlaced, true);
  // The frame's margins are known once the window is shown.
  window->show();
  window->raise();
  window->activateWindow();
  const QRect area = availableArea(window);
  if (!area.isValid()) return;
  const QPoint offset = window->geometry().topLeft() - window->frameGeometry().topLeft();
  const QSize margins = window->frameGeometry().size() - window->geometry().size();
  QSize inner = first ? size.expandedTo(window->sizeHint()) : window->size();
  inner = inner.expandedTo(window->minimumSize()).boundedTo(area.size() - margins);
  QRect outer(window->frameGeometry().topLeft(), inner + margins);
  if (first) outer.moveCenter(area.center());
  outer.moveLeft(qBound(area.left(), outer.left(), area.right() - outer.width() + 1));
  outer.moveTop(qBound(area.top(), outer.top(), area.bottom() - outer.height() + 1));
  window->setGeometry(QRect(outer.topLeft() + offset, inner));
}
