#pragma once

#include <QWidget>

class TMeta_Creator : public QWidget {
  Q_OBJECT
 public:
  explicit TMeta_Creator(QWidget *parent = nullptr);
  ~TMeta_Creator() override;
};

// Set as soon as the window object exists, before its creation handler runs.
extern TMeta_Creator *Meta_Creator;
