/*
 * Holds the shared program state and a non-owning pointer to the navigator, which must be set
 * before navigator() is called, or that throws.
 */
#include "session/programstate.h"

#include "platform/errors.h"
#include "session/navigator.h"

namespace orv {

ProgramState State;

void resetProgramState() {
    State = ProgramState{};
}

namespace {
Navigator* theNavigator = nullptr;
}

Navigator& navigator() {
    if (!theNavigator)
        throw Error(QStringLiteral("Навигатор не создан."));
    return *theNavigator;
}

void setNavigator(Navigator* n) {
    theNavigator = n;
}

} // namespace orv
