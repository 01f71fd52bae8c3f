#pragma once

#include <QWidget>

class TUpdateBox : public QWidget {
  Q_OBJECT
 public:
  explicit TUpdateBox(QWidget *parent = nullptr);
  ~TUpdateBox() override;
};

// Set as soon as the window object exists, before its creation handler runs.
extern TUpdateBox *UpdateBox;
