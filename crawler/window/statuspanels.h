#pragma once
// A status bar of two panels: the first names what it reports ("Engine
// Status"), the second shows the latest message.

#include <QStatusBar>

class QLabel;

class StatusPanels : public QStatusBar {
  Q_OBJECT
 public:
  StatusPanels(const char *objectName, const QString &caption, QWidget *parent = nullptr);

  QString caption() const;
  QString messageText() const;
  void setMessageText(const QString &text);

 private:
  QLabel *caption_;
  QLabel *message_;
};
