/*
 * Builds the About page: a stretched logo label, plus two hidden memos filled from the field role
 * table. Patterns go in Memo6 and roles in Memo8, so line n of each memo comes from the same row.
 */
#include "workbench/window/aboutpage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "sites/fieldroletable.h"
#include "workbench/window/controls.h"

AboutPage::AboutPage(QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  RichView1 = named<QLabel>("RichView1");
  RichView1->setScaledContents(true);
  RichView1->setMinimumSize(200, 80);
  layout->addWidget(RichView1, 1);
  Memo6 = named<QPlainTextEdit>("Memo6", this);
  Memo8 = named<QPlainTextEdit>("Memo8", this);
  Memo6->hide();
  Memo8->hide();
  for (const FieldRoleRow &row : fieldRoleTable()) {
    Memo6->appendPlainText(row.pattern);
    Memo8->appendPlainText(row.role);
  }
}
