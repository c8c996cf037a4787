/*
 * Keeps the one state object that the setup code shares, resets it to its initial values, and
 * derives the install folder from its parent folder.
 */
#include "setup/setupstate.h"

#include "platform/paths.h"
#include "setup/installparts.h"

namespace orv::setup {

TSetupState SetupState;

void resetSetupState() {
    SetupState = TSetupState{};
}

QString defaultTargetParent() {
    return xdgDataHome();
}

QString installFolderOf(const QString& targetParent) {
    return joinPath(targetParent, InstallFolderName);
}

} // namespace orv::setup
