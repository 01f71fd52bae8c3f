#pragma once
// The message of the AppError that some work raises; empty when it raises
// none.

#include <QString>

#include <functional>

#include "platform/errors.h"

inline QString appErrorOf(const std::function<void()> &work) {
  try {
    work();
  } catch (const AppError &e) {
    return e.message();
  }
  return {};
}
