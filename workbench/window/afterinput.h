#pragma once
// Runs code once a widget has finished handling one kind of input event, so
// it sees what the input left behind: a radio button already toggled by its
// mouse release, a list already moved by a key. Only real input to an enabled
// widget passes here; changes the program makes in code never do.

#include <QEvent>

#include <functional>

class QWidget;

// `prepare` sees the event before the widget handles it (to note the state
// before) and returns what to run after. Both run on the GUI thread inside
// the event's delivery and must not throw.
using InputFollowUp = std::function<std::function<void()>(QEvent *event)>;

void afterInput(QWidget *widget, QEvent::Type type, InputFollowUp prepare);

// Runs `watch` as the widget is about to handle one kind of input event, and
// lets the event go its usual way. Unlike afterInput it suits a scroll
// area's viewport, whose events reach the view through a filter of its own.
void beforeInput(QWidget *widget, QEvent::Type type, std::function<void(QEvent *event)> watch);
