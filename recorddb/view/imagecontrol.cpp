/*
 * Keeps the picture and its class together and shows the picture as the label's pixmap; a null
 * picture clears all three.
 */
#include "recorddb/view/imagecontrol.h"

#include <QPixmap>

TImage::TImage(QWidget *parent) : QLabel(parent) {}

void TImage::setPicture(const QImage &picture, const QString &graphicClass) {
  if (picture.isNull()) return clearPicture();
  picture_ = picture;
  graphicClass_ = graphicClass;
  setPixmap(QPixmap::fromImage(picture_));
}

void TImage::clearPicture() {
  picture_ = QImage();
  graphicClass_.clear();
  clear();
}
