/*
 * Gives the settings window its object name and its title as a top-level window.
 */
#include "settingswindow.h"

TCustomQ::TCustomQ(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("CustomQ"));
  setWindowTitle(QStringLiteral("Crawler/Search Engine Custom Settings"));
}
