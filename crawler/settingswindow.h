#pragma once

#include <QWidget>

class TCustomQ : public QWidget {
  Q_OBJECT
 public:
  explicit TCustomQ(QWidget *parent = nullptr);
  ~TCustomQ() override;
};

// Set as soon as the window object exists, before its creation handler runs.
extern TCustomQ *CustomQ;
