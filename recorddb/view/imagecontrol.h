#pragma once
// A picture control: shows one picture and knows the class it was made as,
// named by its file extension in lower case ("bmp", "ico", ...), which is
// what a stored picture is written and read back as.

#include <QImage>
#include <QLabel>
#include <QString>

class TImage : public QLabel {
  Q_OBJECT
 public:
  explicit TImage(QWidget *parent = nullptr);

  const QImage &picture() const { return picture_; }
  // Empty while the control holds no picture.
  const QString &graphicClass() const { return graphicClass_; }
  bool hasPicture() const { return !picture_.isNull(); }

  void setPicture(const QImage &picture, const QString &graphicClass);
  void clearPicture();

 private:
  QImage picture_;
  QString graphicClass_;
};
