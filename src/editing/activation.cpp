#include "shell/formshell.h"

namespace orv {

// Opening an object's program, documents or folder comes with the activation release;
// until then the click on the centre and the activation commands open nothing.
void TFormShell::ActuateObject(int mode) {
    Q_UNUSED(mode);
}

} // namespace orv
