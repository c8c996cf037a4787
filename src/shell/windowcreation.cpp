/*
 * Builds the navigator window and the dialogs it owns, and takes them down again. The windows are
 * reached through global pointers, which creation fills and destruction sets back to null.
 * Creation overwrites those pointers without deleting what they held, so a second round needs
 * destroyWindows first.
 */
#include "shell/windowcreation.h"

#include "editing/activationtargetdialog.h"
#include "editing/deletebranchdialog.h"
#include "editing/documentsdialog.h"
#include "editing/integrationdialog.h"
#include "editing/movebranchdialog.h"
#include "editing/objectnamedialog.h"
#include "editing/swapbranchesdialog.h"
#include "learning/catalogue.h"
#include "learning/pictogrameditor.h"
#include "learning/progressdialog.h"
#include "learning/searchdialog.h"
#include "learning/termeditor.h"
#include "learning/testeditor.h"
#include "learning/testrun.h"
#include "profiles/editprofiledialog.h"
#include "profiles/newprofiledialog.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/aboutdialog.h"
#include "shell/navigatorwindow.h"

namespace orv {

void createWindows(const QString& programFolder) {
    // Set before the first constructor runs; an empty argument keeps the folder already in State.
    if (!programFolder.isEmpty())
        State.ProgramFolder = programFolder;
    navigatorWindow = new NavigatorWindow();
    // The navigator must exist by now, since each dialog below takes it as owner.
    QWidget* owner = navigatorWindow;
    pictogramEditor = new PictogramEditor(owner);
    objectNameDialog = new ObjectNameDialog(owner);
    testRunDialog = new TestRunDialog(owner);
    testEditorDialog = new TestEditorDialog(owner);
    settingsDialog = new SettingsDialog(owner);
    profileChooser = new ProfileChooser(owner);
    newProfileDialog = new NewProfileDialog(owner);
    editProfileDialog = new EditProfileDialog(owner);
    termEditorDialog = new TermEditorDialog(owner);
    catalogueDialog = new CatalogueDialog(owner);
    progressDialog = new ProgressDialog(owner);
    searchDialog = new SearchDialog(owner);
    activationTargetDialog = new ActivationTargetDialog(owner);
    documentsDialog = new DocumentsDialog(owner);
    deleteBranchDialog = new DeleteBranchDialog(owner);
    swapBranchesDialog = new SwapBranchesDialog(owner);
    moveBranchDialog = new MoveBranchDialog(owner);
    integrationDialog = new IntegrationDialog(owner);
    aboutDialog = new AboutDialog(owner);
}

// Taking the pointer by reference lets the global itself become null, so a repeated call deletes
// null, which does nothing. The pointer still holds the old address while the destructor runs.
template <class T> static void destroy(T*& window) {
    delete window;
    window = nullptr;
}

void destroyWindows() {
    destroy(aboutDialog);
    destroy(integrationDialog);
    destroy(moveBranchDialog);
    destroy(swapBranchesDialog);
    destroy(deleteBranchDialog);
    destroy(documentsDialog);
    destroy(activationTargetDialog);
    destroy(progressDialog);
    destroy(searchDialog);
    destroy(catalogueDialog);
    destroy(termEditorDialog);
    destroy(editProfileDialog);
    destroy(newProfileDialog);
    destroy(profileChooser);
    destroy(settingsDialog);
    destroy(testEditorDialog);
    destroy(testRunDialog);
    destroy(objectNameDialog);
    destroy(pictogramEditor);
    // Last, because the dialogs were given it as owner: a Qt parent deletes its remaining
    // children, which would leave their globals dangling for a second delete.
    destroy(navigatorWindow);
}

} // namespace orv
