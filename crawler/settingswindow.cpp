#include "settingswindow.h"

TCustomQ *CustomQ = nullptr;

TCustomQ::TCustomQ(QWidget *parent) : QWidget(parent, Qt::Window) {
  CustomQ = this;
  setObjectName(QStringLiteral("CustomQ"));
  setWindowTitle(QStringLiteral("Crawler/Search Engine Custom Settings"));
}

TCustomQ::~TCustomQ() {
  if (CustomQ == this) CustomQ = nullptr;
}
