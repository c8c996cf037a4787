#include "platform/guard.h"
#include "platform/ui.h"
#include "uninstall/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Удаление"));
    orv::loadQtRussianTexts();
    orv::uninstall::Form1 = new orv::uninstall::TForm1();
    orv::uninstall::Form1->show();
    int code = 0;
    orv::guarded([&] { code = app.exec(); });
    delete orv::uninstall::Form1;
    orv::uninstall::Form1 = nullptr;
    return code;
}
