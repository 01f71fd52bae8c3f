#pragma once
// The one place where errors that no handler caught are shown to the user: a
// message box with the error text and the application title as caption. Every
// handler runs inside guard(), so no exception ever reaches the Qt event loop.

#include <QObject>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>

#include "platform/catcherrors.h"
#include "platform/errors.h"

class QWidget;

void reportError(const QString &text);
// The box belongs to `window` (nullptr: the active window), which the window
// manager then keeps under it.
void reportErrorOver(QWidget *window, const QString &text);

// Runs the handler; reports whatever it throws. True when it ran to the end.
template <typename F>
bool guard(F &&handler) noexcept {
  const std::optional<QString> error = catchErrors(std::forward<F>(handler));
  if (error) reportError(*error);
  return !error;
}

namespace errorsink_detail {

// Calls a handler with the signal's arguments when it takes them, else with
// none; a member function is called on the receiver.
template <typename Receiver, typename Handler, typename... Args>
void call(Receiver *receiver, Handler &handler, Args &&...args) {
  if constexpr (std::is_member_function_pointer_v<Handler>) {
    if constexpr (std::is_invocable_v<Handler &, Receiver *, Args...>)
      std::invoke(handler, receiver, std::forward<Args>(args)...);
    else
      std::invoke(handler, receiver);
  } else if constexpr (std::is_invocable_v<Handler &, Args...>) {
    std::invoke(handler, std::forward<Args>(args)...);
  } else {
    std::invoke(handler);
  }
}

}  // namespace errorsink_detail

// QObject::connect whose handler runs inside guard(). The handler is a member
// function of the receiver or a callable, taking all of the signal's
// arguments or none.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
requires std::derived_from<Receiver, QObject> QMetaObject::Connection connectGuarded(
    Sender *sender, Signal signal, Receiver *receiver, Handler handler, Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(
      sender, signal, receiver,
      [receiver, handler = std::move(handler)](auto &&...args) mutable {
        guard([&] { errorsink_detail::call(receiver, handler, args...); });
      },
      type);
}
