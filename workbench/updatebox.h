/*
 * Declares a plain top-level window for the database update.
 */
#pragma once

#include <QWidget>

class TUpdateBox : public QWidget {
  Q_OBJECT
 public:
  explicit TUpdateBox(QWidget *parent = nullptr);
};
