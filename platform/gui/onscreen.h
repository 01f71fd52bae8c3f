#pragma once
// Secondary windows open where they can be used: the first time at a size
// that shows their controls, never larger than the screen and wholly on it;
// later they come back where the user left them, pulled back onto the screen
// if they lie partly off it.

#include <QSize>

class QWidget;

// Shows, raises and activates the window; `size` is what it opens at the
// first time when its layout asks for less.
void showOnScreen(QWidget *window, QSize size);
