#include "shell/formshell.h"

namespace orv {

void TFormShell::PicMenu1Click(int, int) {}
void TFormShell::PicMenu2Click(int, int) {}

} // namespace orv
