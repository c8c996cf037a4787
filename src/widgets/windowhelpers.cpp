/*
 * Places, restyles and revives windows, and prepares fonts and tooltip text. State is kept only by
 * KeepShown, which owns an event filter for its lifetime. That filter answers a minimised window
 * by queueing bringBack.
 */
#include "widgets/windowhelpers.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

namespace orv {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The screen's origin counts: a 1920 wide screen at x 1920 puts a 400 wide window at 1920 +
    // 960 - 200 = 2680.
    const QRect s = screen->geometry();
    const QSize w = window->frameGeometry().size();
    window->move(s.x() + s.width() / 2 - w.width() / 2, s.y() + s.height() / 2 - w.height() / 2);
}

void makeFixedDialog(QDialog* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void bringBack(QWidget* window) {
    // Clears one flag, so a maximised window comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

class MinimiseUndo : public QObject {
public:
    explicit MinimiseUndo(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    // The window must outlive the filter.
    ~MinimiseUndo() override { m_window->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override {
        // Undone once the window system has finished minimising it.
        if (watched == m_window && e->type() == QEvent::WindowStateChange &&
            m_window->isMinimized())
            QTimer::singleShot(0, this, [this] {
                // Tested again, as the window may have been hidden or restored before the timer
                // fired.
                if (m_window->isVisible() && m_window->isMinimized())
                    bringBack(m_window);
            });
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

KeepShown::KeepShown(QWidget* window) : m_filter(new MinimiseUndo(window)) {}

KeepShown::~KeepShown() {
    delete m_filter;
}

QFont boldFont(QFont base, int pixelSize) {
    if (pixelSize > 0)
        base.setPixelSize(pixelSize);
    base.setBold(true);
    return base;
}

QString plainToolTip(const QString& text) {
    // Empty stays empty, so that Qt shows no tooltip.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace orv
