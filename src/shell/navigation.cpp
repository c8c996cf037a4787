#include "shell/formshell.h"

namespace orv {

void TFormShell::FormMouseMove(int, int) {}
void TFormShell::FormMouseDown(Qt::MouseButton, int, int) {}
void TFormShell::Timer1Timer() {}
void TFormShell::ShowCursorFor(bool) {}
void TFormShell::CursorToMiddle() {}

} // namespace orv
