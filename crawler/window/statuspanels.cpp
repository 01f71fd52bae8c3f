/*
 * A status bar with a fixed-width caption label and a stretching message label; the accessors read
 * the labels and setMessageText replaces the message.
 */
#include "crawler/window/statuspanels.h"

#include <QLabel>

StatusPanels::StatusPanels(const char *objectName, const QString &caption, QWidget *parent)
    : QStatusBar(parent), caption_(new QLabel(caption, this)), message_(new QLabel(this)) {
  setObjectName(QLatin1String(objectName));
  setSizeGripEnabled(false);
  caption_->setMinimumWidth(110);
  // A long URL must not widen the window.
  message_->setTextFormat(Qt::PlainText);
  message_->setMinimumWidth(1);
  // Ignored width lets the layout give the label less than its text needs, so a long message is
  // clipped.
  message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  addWidget(caption_);
  addWidget(message_, 1);
}

QString StatusPanels::caption() const { return caption_->text(); }

QString StatusPanels::messageText() const { return message_->text(); }

void StatusPanels::setMessageText(const QString &text) { message_->setText(text); }
