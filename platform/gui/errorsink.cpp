#include "platform/gui/errorsink.h"

#include <QGuiApplication>

#include "platform/gui/messages.h"

void reportError(const QString &text) { messages::error(text, QGuiApplication::applicationDisplayName()); }
