/*
 * Creates the three setup windows as parentless globals and deletes them in reverse order. Each
 * pointer becomes null right after its window is deleted.
 */
#include "setup/windowcreation.h"

#include "setup/folderchooser.h"
#include "setup/installerwindow.h"
#include "setup/installprogress.h"

namespace orv::setup {

void createWindows() {
    installerWindow = new InstallerWindow();
    folderChooser = new FolderChooser();
    installProgress = new InstallProgress();
}

void destroyWindows() {
    delete installProgress;
    installProgress = nullptr;
    delete folderChooser;
    folderChooser = nullptr;
    delete installerWindow;
    installerWindow = nullptr;
}

} // namespace orv::setup
