/*
 * Shows error text in an error box captioned with the application's display name.
 */
#include "platform/gui/errorsink.h"

#include <QGuiApplication>

#include "platform/gui/messages.h"

void reportError(const QString &text) { reportErrorOver(nullptr, text); }

void reportErrorOver(QWidget *window, const QString &text) {
  messages::error(text, QGuiApplication::applicationDisplayName(), window);
}
