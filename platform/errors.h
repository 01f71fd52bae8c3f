#pragma once
// The one exception type the program raises for failures the user is shown.
// Its text is what the error box displays; what() gives the same text in the
// program's code page for code that only knows std::exception.

#include <QByteArray>
#include <QString>
#include <cstring>
#include <exception>

#include "platform/text.h"

class AppError : public std::exception {
 public:
  explicit AppError(const QString &message) : message_(message), bytes_(text::toBytes(message)) {}

  const QString &message() const noexcept { return message_; }
  const char *what() const noexcept override { return bytes_.constData(); }

 private:
  QString message_;
  QByteArray bytes_;
};

// The system's own words for an errno value, for the reason part of a message.
inline QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
