#pragma once
// Every entry from the event loop into our code (slots, event overrides, timers) runs
// through guarded(): an exception never crosses a Qt frame. It shows the standard
// error box and abandons the handler.

#include <QObject>
#include <QString>
#include <exception>
#include <utility>

namespace orv {

// Shows the standard error box for the exception that is being handled.
void reportException(std::exception_ptr error);

// Runs f; returns false when it was abandoned by an error (already reported).
template <class F> bool guarded(F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

QString describeException(std::exception_ptr error);

} // namespace orv

namespace orv {

// Connects a signal to a handler that runs inside the guard.
template <class Sender, class Signal, class Receiver, class Handler>
void connectGuarded(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    QObject::connect(sender, signal, receiver,
                     [receiver, handler](auto&&...) { guarded([&] { (receiver->*handler)(); }); });
}

} // namespace orv
