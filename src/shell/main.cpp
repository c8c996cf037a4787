#include "platform/guard.h"
#include "platform/instancelock.h"
#include "platform/ui.h"
#include "shell/forms.h"
#include "shell/formshell.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // Only one copy runs; a second one leaves at once, before any window exists.
    const orv::InstanceLock lock(QStringLiteral("MySemaphoreName"));
    if (lock.result() == orv::InstanceLock::Result::HeldByAnother)
        return 1;
    // Wayland forbids moving the pointer, which the navigator needs: use XWayland there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    orv::loadQtRussianTexts();
    QApplication::setQuitOnLastWindowClosed(false);

    // Without any lock this copy could not know of another one: it says so and ends.
    if (lock.result() == orv::InstanceLock::Result::NoPlace) {
        const QString message = lock.noPlaceMessage();
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::fflush(stderr);
        orv::errorBox(message);
        return 1;
    }

    orv::createForms();
    if (!orv::FormShell->StartHidden)
        orv::FormShell->ShowFullScreen();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    orv::destroyForms();
    return code;
}
