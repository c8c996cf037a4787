#pragma once

#include <QFont>
#include <QString>

class QDialog;
class QObject;
class QWidget;

namespace orv {

// Every dialog centres itself on the screen when shown: integer halves of the screen's
// and the window's sizes.
void centreOnScreen(QWidget* window);

// A dialog with a fixed border and only the system menu in its title bar.
void makeFixedDialog(QDialog* dialog);

// Shows a window again that was minimised or hidden, above the others.
void bringBack(QWidget* window);

// While it lives, the modal window it watches does not stay minimised: a window manager
// minimises the window below it too, and the modal window keeps the tray's click out, so
// the program would be left without a visible window.
class KeepShown {
public:
    explicit KeepShown(QWidget* window);
    ~KeepShown();
    KeepShown(const KeepShown&) = delete;
    KeepShown& operator=(const KeepShown&) = delete;

private:
    QObject* m_filter;
};

// The font made bold, at a pixel size when one is given.
QFont boldFont(QFont base, int pixelSize = 0);

// A tooltip that shows the text as typed: a tooltip that looks like markup is taken as
// markup, so the text goes in escaped.
QString plainToolTip(const QString& text);

} // namespace orv
