#include "errorsink.h"

#include <QGuiApplication>

#include "messages.h"

void reportError(const QString &text) { messages::error(text, QGuiApplication::applicationDisplayName()); }
