#include "setup/installerwindow.h"
#include "setup/windowcreation.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Инсталляция"));
    orv::loadQtRussianTexts();
    // The main window hides while the progress window runs; the installer ends only when
    // the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    orv::setup::createWindows();
    QObject::connect(orv::setup::installerWindow, &QDialog::finished, &app,
                     &QCoreApplication::quit);
    orv::setup::installerWindow->show();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    orv::setup::destroyWindows();
    return code;
}
