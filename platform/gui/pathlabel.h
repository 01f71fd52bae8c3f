#pragma once
// A label for a file path: a path too long for the label loses its middle,
// so both the folder it starts in and the file name stay in sight; the whole
// path is its tooltip, and text() is always the whole path.

#include <QLabel>

class PathLabel : public QLabel {
  Q_OBJECT
 public:
  explicit PathLabel(QWidget *parent = nullptr);

  void setPath(const QString &path);
  // What the label shows in its present width.
  QString shownText() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
};
