#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("UnInstall"));
    QDialog window;
    window.setWindowTitle(QStringLiteral("Удаление Orvanta 1.0"));
    window.resize(480, 240);
    window.show();
    return app.exec();
}
