#pragma once
// What the benchmarks that run the program's windows in their own process
// share: waiting for a window's frame, and a fresh application folder.

#include <QString>

class FrameWatch;
class QWidget;

// Runs the event loop until a frame is drawn into `window` at or after
// `since` (FrameWatch::now() seconds); its time. Ends the program when none
// comes within ten seconds.
double waitForFrame(FrameWatch &watch, QWidget *window, double since);

// Copies a folder with everything in it; ends the program when it cannot.
void copyFolder(const QString &from, const QString &to);
