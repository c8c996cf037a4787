/*
 * Places windows and sets dialog frames and fonts, in helpers that keep no state.
 */
#include "platform/window.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orv {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The origin matters on a second screen: at x 1920 and 1920 wide, a 400 wide window goes to
    // 1920 + 960 - 200 = 2680.
    const QRect s = screen->geometry();
    const QSize w = window->frameGeometry().size();
    window->move(s.x() + s.width() / 2 - w.width() / 2, s.y() + s.height() / 2 - w.height() / 2);
}

void makeFixedDialog(QDialog* dialog) {
    // This replaces all flags and hides a visible dialog, so call it before showing.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

QFont boldFont(QFont base, int pixelSize) {
    if (pixelSize > 0)
        base.setPixelSize(pixelSize);
    base.setBold(true);
    return base;
}

} // namespace orv
