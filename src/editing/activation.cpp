#include "editing/activation.h"

namespace orv {

// Opening an object's program, documents or folder comes with the activation release;
// until then the click on the centre and the activation commands open nothing.
void ActuateObject(int mode) {
    (void)mode;
}

} // namespace orv
