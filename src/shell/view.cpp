/*
 * Holds the navigator's one shared state; resetting it also frees the sphere tree.
 */
#include "shell/view.h"

namespace orv {

NavigatorView View;

void resetShellState() {
    View = NavigatorView{};
}

} // namespace orv
