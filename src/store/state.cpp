/*
 * Holds the shared state; a reset also destroys the RootSphere it owns.
 */
#include "store/state.h"

namespace orv {

ProgramState State;

void resetProgramState() {
    State = ProgramState{};
}

} // namespace orv
