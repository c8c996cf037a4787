#include "platform/instancelock.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "shell/windowcreation.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // From the package the program folder is the user's own, which the launcher names.
    const orv::LauncherStart start = orv::takeLauncherStart();
    // Only one copy runs on a session and on a program folder; a second one asks the first
    // to come to the front, says why it ends, and leaves before any window exists.
    const orv::InstanceLock lock(QStringLiteral("MySemaphoreName"), start.programFolder);
    if (lock.result() == orv::InstanceLock::Result::HeldByAnother) {
        const QString said =
            orv::askToComeToFront(lock)
                ? QStringLiteral("Другая копия Orvanta уже запущена; её окно выведено вперёд.")
                : QStringLiteral("Другая копия Orvanta уже запущена.");
        std::fprintf(stderr, "%s\n", qPrintable(said));
        return 1;
    }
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

    orv::State.Launcher = start.launcher;
    orv::createWindows(start.programFolder);
    const orv::FrontRequests front(
        lock, [] { orv::guarded([] { orv::navigatorWindow->BringToFront(); }); });
    if (!orv::navigatorWindow->StartHidden)
        orv::navigatorWindow->ShowFullScreen();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    orv::destroyWindows();
    return code;
}
