#include "sourceviewer.h"

TSource *Source = nullptr;

TSource::TSource(QWidget *parent) : QWidget(parent, Qt::Window) {
  Source = this;
  setObjectName(QStringLiteral("Source"));
  setWindowTitle(QStringLiteral("Source"));
}

TSource::~TSource() {
  if (Source == this) Source = nullptr;
}
