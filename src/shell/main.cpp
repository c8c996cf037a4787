#include "platform/guard.h"
#include "platform/instancelock.h"
#include "shell/forms.h"
#include "shell/formshell.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Only one copy runs; a second one leaves at once, before any window exists.
    if (!orv::acquireInstanceLock(QStringLiteral("MySemaphoreName")))
        return 1;
    // Wayland forbids moving the pointer, which the navigator needs: use XWayland there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setQuitOnLastWindowClosed(false);

    orv::createForms();
    if (!orv::FormShell->StartHidden)
        orv::FormShell->ShowFullScreen();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    orv::destroyForms();
    return code;
}
