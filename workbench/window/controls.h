#pragma once
// Small builders for the pages' controls: each control carries its object
// name, which the rest of the program and the tests use.

#include <QString>

#include <utility>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

template <typename W, typename... Args>
W *named(const char *name, Args &&...args) {
  W *w = new W(std::forward<Args>(args)...);
  w->setObjectName(QLatin1String(name));
  return w;
}

QPushButton *button(const char *name, const QString &caption, const QString &hint = {});

// A sunken panel showing a number.
QLabel *counterPanel(const char *name);

// A titled frame around one control.
QGroupBox *group(const QString &title, QWidget *content);
