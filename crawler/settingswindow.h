/*
 * A top-level window with no controls, titled for the crawler's custom settings.
 */
#pragma once

#include <QWidget>

class TCustomQ : public QWidget {
  Q_OBJECT
 public:
  explicit TCustomQ(QWidget *parent = nullptr);
};
