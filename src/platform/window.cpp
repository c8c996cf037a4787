#include "platform/window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orv {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QSize w = window->frameGeometry().size();
    window->move(s.x() + s.width() / 2 - w.width() / 2, s.y() + s.height() / 2 - w.height() / 2);
}

} // namespace orv
