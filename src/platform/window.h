#pragma once

class QWidget;

namespace orv {

// Every dialog centres itself on the screen when shown: integer halves of the screen's
// and the window's sizes.
void centreOnScreen(QWidget* window);

} // namespace orv
