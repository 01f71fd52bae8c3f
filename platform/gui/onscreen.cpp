#include "platform/gui/onscreen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

constexpr char kPlaced[] = "corvantiPlaced";
constexpr char kFrameWatch[] = "corvantiFrameWatch";
// How often, and for how long, a window just shown is looked at until the
// window manager has framed it; without a window manager it never is.
constexpr int kFrameWatchMs = 20;
constexpr int kFrameWatchTries = 500;

// Where the frame lies around the window's own area.
struct Frame {
  QPoint offset;  // from the frame's top-left to the window's
  QSize margins;  // frame size less window size
};

bool framed(const QWidget *window) { return window->frameGeometry() != window->geometry(); }

Frame frameOf(const QWidget *window) {
  return {window->geometry().topLeft() - window->frameGeometry().topLeft(),
          window->frameGeometry().size() - window->geometry().size()};
}

// The window's own frame once it has one; before that the anchor's, which
// the same window manager drew.
Frame frameGuess(const QWidget *window, const QWidget *anchor) {
  if (framed(window)) return frameOf(window);
  if (anchor && framed(anchor)) return frameOf(anchor);
  return {};
}

// Sizes the window within the area, frame included, and keeps its frame on
// the area: centred, or moved as little as it takes. A window whose controls
// need more room than the area has keeps its top-left corner, and so its
// title bar, on the area.
void place(QWidget *window, QSize inner, const QRect &area, const Frame &frame, bool centre) {
  inner = inner.expandedTo(window->minimumSize()).boundedTo(area.size() - frame.margins);
  QRect outer(window->geometry().topLeft() - frame.offset, inner + frame.margins);
  if (centre) outer.moveCenter(area.center());
  outer.moveLeft(qMax(area.left(), qMin(outer.left(), area.right() - outer.width() + 1)));
  outer.moveTop(qMax(area.top(), qMin(outer.top(), area.bottom() - outer.height() + 1)));
  window->setGeometry(QRect(outer.topLeft() + frame.offset, inner));
}

QRect areaOf(const QScreen *screen) { return screen ? screen->availableGeometry() : QRect(); }

// Places the window again against the frame it really got, as soon as the
// window manager has framed it.
void watchFrame(QWidget *window, bool centre) {
  auto *watch = window->findChild<QTimer *>(QLatin1StringView(kFrameWatch), Qt::FindDirectChildrenOnly);
  if (!watch) {
    watch = new QTimer(window);
    watch->setObjectName(QLatin1StringView(kFrameWatch));
    watch->setInterval(kFrameWatchMs);
  }
  watch->disconnect();
  auto tries = std::make_shared<int>(0);
  QObject::connect(watch, &QTimer::timeout, window, [window, watch, centre, tries] {
    if (!window->isVisible() || ++*tries > kFrameWatchTries) {
      watch->stop();
      return;
    }
    if (!framed(window)) return;
    watch->stop();
    const QRect area = areaOf(window->screen());
    if (area.isValid()) place(window, window->size(), area, frameOf(window), centre);
  });
  watch->start();
}

}  // namespace

void showOnScreen(QWidget *window, QSize size, const QWidget *anchor) {
  const bool first = !window->property(kPlaced).toBool();
  window->setProperty(kPlaced, true);
  QScreen *screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  if (first && screen) window->setScreen(screen);
  const QRect area = areaOf(first ? screen : window->screen());
  if (area.isValid())
    place(window, first ? size.expandedTo(window->sizeHint()) : window->size(), area, frameGuess(window, anchor),
          first);
  window->show();
  window->raise();
  window->activateWindow();
  if (area.isValid()) watchFrame(window, first);
}
