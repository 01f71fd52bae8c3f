#pragma once
// Windows open where they can be used: the first time centred on the screen
// of the window they open over, at a size that shows their controls, never
// larger than the screen and with their frame (title bar included) wholly on
// it; later they come back where the user left them, pulled back onto the
// screen if they lie partly off it.
//
// A window manager places a window as it maps it and takes no notice of a
// position asked for after that, so the place is set before the window is
// shown, with the frame the window manager gave the anchor as the guess of
// its own. Once the window manager has framed the window, its place is
// checked again against the frame it really got.

#include <QSize>

class QWidget;

// Shows, raises and activates the window; `size` is what it opens at the
// first time when its layout asks for less. `anchor` is the window it opens
// over (nullptr: the primary screen).
void showOnScreen(QWidget *window, QSize size, const QWidget *anchor);
