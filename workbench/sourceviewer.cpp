/*
 * Builds the source viewer as a top-level window titled "Source".
 */
#include "sourceviewer.h"

TSource::TSource(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Source"));
  setWindowTitle(QStringLiteral("Source"));
}
