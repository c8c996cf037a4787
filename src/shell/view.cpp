#include "shell/view.h"

namespace orv {

ShellState View;

void resetShellState() {
    View = ShellState{};
}

} // namespace orv
