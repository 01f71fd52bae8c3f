/*
 * Keeps the radio buttons in a QButtonGroup whose ids equal their list positions, so the checked
 * id is the item index. setItems rebuilds the buttons, and setItemIndex checks one of them or
 * none.
 */
#include "recorddb/view/radiogroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)) {}

void TRadioGroup::setItems(const QStringList &items) {
  for (QAbstractButton *button : buttons_->buttons()) {
    buttons_->removeButton(button);
    delete button;
  }
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i], this);
    // The id is the position in items, which is what lets ItemIndex return checkedId and
    // setItemIndex call button(index).
    buttons_->addButton(button, i);
    layout_->addWidget(button);
  }
}

int TRadioGroup::count() const { return int(buttons_->buttons().size()); }

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

bool TRadioGroup::setItemIndex(int index) {
  // The range check comes first, so button(index) below always finds a button.
  if (index < -1 || index >= count()) return false;
  if (index == -1) {
    // An exclusive group keeps one button checked; letting go for a moment
    // is the only way to check none.
    buttons_->setExclusive(false);
    for (QAbstractButton *button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
  } else {
    buttons_->button(index)->setChecked(true);
  }
  return true;
}
