/*
 * Either setting alone still lets the bar shrink below its labels.
 */
#include "platform/gui/wholetabs.h"

#include <QTabWidget>

void keepTabLabelsWhole(QTabWidget *tabs) {
  tabs->setUsesScrollButtons(false);
  tabs->setElideMode(Qt::ElideNone);
}
