#pragma once
// An X server of the program's own for the tests and benchmarks that need a real one: Xvfb on
// a display it picks itself (so runs side by side never meet), with shared memory, started
// before the application object and ended with the process that started it.

#include <QSize>
#include <QString>
#include <sys/types.h>

namespace orv::test {

class XServer {
public:
    // Starts Xvfb with one screen of `screen` pixels at 24 bits and points DISPLAY and
    // QT_QPA_PLATFORM (xcb) at it; error() says why it could not.
    explicit XServer(QSize screen);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return m_pid > 0; }
    const QString& error() const { return m_error; }

private:
    void stop();

    pid_t m_pid = -1;
    QString m_error;
};

} // namespace orv::test
