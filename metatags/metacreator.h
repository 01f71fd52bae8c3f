/*
 * Declares a top-level widget whose only member is its constructor.
 */
#pragma once

#include <QWidget>

class TMeta_Creator : public QWidget {
  Q_OBJECT
 public:
  explicit TMeta_Creator(QWidget *parent = nullptr);
};
