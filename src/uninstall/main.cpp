/*
 * Shows the uninstaller's single window and runs the Qt event loop, whose result becomes the exit
 * code.
 */
#include "uninstall/uninstallerwindow.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Удаление"));
    orv::loadQtRussianTexts();
    orv::uninstall::uninstallerWindow = new orv::uninstall::UninstallerWindow();
    orv::uninstall::uninstallerWindow->show();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    // Deleted by hand while app still lives, as a widget must not outlive its QApplication.
    delete orv::uninstall::uninstallerWindow;
    orv::uninstall::uninstallerWindow = nullptr;
    return code;
}
