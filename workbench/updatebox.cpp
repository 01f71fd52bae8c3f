/*
 * Makes a top-level window titled for database updates.
 */
#include "updatebox.h"

TUpdateBox::TUpdateBox(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("UpdateBox"));
  setWindowTitle(QStringLiteral("Database Update"));
}
