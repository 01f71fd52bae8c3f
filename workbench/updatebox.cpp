#include "updatebox.h"

TUpdateBox *UpdateBox = nullptr;

TUpdateBox::TUpdateBox(QWidget *parent) : QWidget(parent, Qt::Window) {
  UpdateBox = this;
  setObjectName(QStringLiteral("UpdateBox"));
  setWindowTitle(QStringLiteral("Database Update"));
}

TUpdateBox::~TUpdateBox() {
  if (UpdateBox == this) UpdateBox = nullptr;
}
