/*
 * Keeps the installer's shared state and computes its default and final folders; a reset assigns
 * in place, so references stay valid.
 */
#include "setup/installerstate.h"

#include "installlayout/installlayout.h"
#include "platform/paths.h"

namespace orv::setup {

InstallerState installerState;

void resetSetupState() {
    installerState = InstallerState{};
}

QString defaultTargetParent() {
    return xdgDataHome();
}

QString installFolderOf(const QString& targetParent) {
    return joinPath(targetParent, InstallFolderName);
}

} // namespace orv::setup
