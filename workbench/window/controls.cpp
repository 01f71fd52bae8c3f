#include "workbench/window/controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *button(const char *name, const QString &caption, const QString &hint) {
  auto *b = named<QPushButton>(name, caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QLabel *counterPanel(const char *name) {
  auto *l = named<QLabel>(name, QStringLiteral("0"));
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setAlignment(Qt::AlignCenter);
  // A fixed size keeps a changing count from laying out, and so repainting,
  // the whole window each time.
  l->setFixedSize(70, l->sizeHint().height());
  return l;
}

QGroupBox *group(const QString &title, QWidget *content) {
  auto *g = new QGroupBox(title);
  auto *l = new QVBoxLayout(g);
  l->addWidget(content);
  return g;
}
