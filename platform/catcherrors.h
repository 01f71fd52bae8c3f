#pragma once
// Runs code and turns whatever it throws into the text the user is shown, for
// code that must not let an exception past it. The error sink shows the text
// in a box; libraries without windows hand it on through a signal.

#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include "platform/errors.h"
#include "platform/text.h"

// The text of what the code threw; nothing when it ran to the end.
template <typename F>
std::optional<QString> catchErrors(F &&code) noexcept {
  try {
    std::invoke(std::forward<F>(code));
    return std::nullopt;
  } catch (const AppError &e) {
    return e.message();
  } catch (const std::exception &e) {
    return text::fromBytes(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}
