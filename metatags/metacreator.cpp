/*
 * Constructs a bare top-level window, named and titled Meta_Creator.
 */
#include "metacreator.h"

TMeta_Creator::TMeta_Creator(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Meta_Creator"));
  setWindowTitle(QStringLiteral("Meta_Creator"));
}
