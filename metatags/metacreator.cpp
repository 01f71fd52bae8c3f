#include "metacreator.h"

TMeta_Creator *Meta_Creator = nullptr;

TMeta_Creator::TMeta_Creator(QWidget *parent) : QWidget(parent, Qt::Window) {
  Meta_Creator = this;
  setObjectName(QStringLiteral("Meta_Creator"));
  setWindowTitle(QStringLiteral("Meta_Creator"));
}

TMeta_Creator::~TMeta_Creator() {
  if (Meta_Creator == this) Meta_Creator = nullptr;
}
