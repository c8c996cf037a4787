#pragma once

#include <QFont>

class QDialog;
class QWidget;

namespace orv {

// Every dialog centres itself on the screen when shown: integer halves of the screen's
// and the window's sizes.
void centreOnScreen(QWidget* window);

// A dialog with a fixed border and only the system menu in its title bar.
void makeFixedDialog(QDialog* dialog);

// The font made bold, at a pixel size when one is given.
QFont boldFont(QFont base, int pixelSize = 0);

} // namespace orv
