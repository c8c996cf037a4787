#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Setup"));
    QDialog window;
    window.setWindowTitle(QStringLiteral("Установка Orvanta 1.0"));
    window.resize(480, 320);
    window.show();
    return app.exec();
}
