#pragma once
// A box of radio buttons that is one control with one value: the index of
// the checked button, -1 when none is.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TRadioGroup(const QString &caption = {}, QWidget *parent = nullptr);

  // One button per entry, in order; none is checked afterwards.
  void setItems(const QStringList &items);
  int count() const;

  int ItemIndex() const;
  // -1 unchecks every button; any other index outside the buttons is refused
  // (false) and changes nothing.
  bool setItemIndex(int index);

 private:
  QButtonGroup *buttons_;
  QVBoxLayout *layout_;
};
