#include "platform/guard.h"
#include "platform/ui.h"
#include "setup/form1.h"
#include "setup/forms.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Инсталляция"));
    orv::loadQtRussianTexts();
    // The main window hides while the progress window runs; the installer ends only when
    // the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    orv::setup::createForms();
    QObject::connect(orv::setup::Form1, &QDialog::finished, &app, &QCoreApplication::quit);
    orv::setup::Form1->show();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    orv::setup::destroyForms();
    return code;
}
