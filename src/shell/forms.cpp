/*
 * Creates the program's windows and deletes them again. The shell window comes first and is passed
 * as parent to the other forms, which are reached through global pointers. Deletion runs in
 * exactly the reverse order of creation.
 */
#include "shell/forms.h"

#include "editing/formchoicestartedobject.h"
#include "editing/formconnections.h"
#include "editing/formdeletebranch.h"
#include "editing/formdocconnection.h"
#include "editing/formintegrationprofile.h"
#include "editing/formnewplacebranch.h"
#include "editing/formreplacebranch.h"
#include "learning/form2.h"
#include "learning/formalphabeticalcatalogue.h"
#include "learning/formeditorterm.h"
#include "learning/formtesteditor.h"
#include "learning/formtesting.h"
#include "profiles/formchoiceprofile.h"
#include "profiles/formeditprofile.h"
#include "profiles/formnewprofile.h"
#include "settings/formadjustment.h"
#include "shell/aboutbox.h"
#include "shell/formshell.h"
#include "store/state.h"

namespace orv {

// An empty programFolder leaves State.ProgramFolder as it is. The folder has to be set before the
// shell is made, because the shell's constructor reads it and falls back to the executable's
// folder when it is empty.
void createForms(const QString& programFolder) {
    if (!programFolder.isEmpty())
        State.ProgramFolder = programFolder;
    FormShell = new TFormShell();
    QWidget* owner = FormShell;
    Form2 = new TForm2(owner);
    FormConnections = new TFormConnections(owner);
    FormTesting = new TFormTesting(owner);
    FormTestEditor = new TFormTestEditor(owner);
    FormAdjustment = new TFormAdjustment(owner);
    FormChoiceProfile = new TFormChoiceProfile(owner);
    FormNewProfile = new TFormNewProfile(owner);
    FormEditProfile = new TFormEditProfile(owner);
    FormEditorTerm = new TFormEditorTerm(owner);
    FormAlphabeticalCatalogue = new TFormAlphabeticalCatalogue(owner);
    FormChoiceStartedObject = new TFormChoiceStartedObject(owner);
    FormDocConnection = new TFormDocConnection(owner);
    FormDeleteBranch = new TFormDeleteBranch(owner);
    FormRePlaceBranch = new TFormRePlaceBranch(owner);
    FormNewPlaceBranch = new TFormNewPlaceBranch(owner);
    FormIntegrationProfile = new TFormIntegrationProfile(owner);
    AboutBox = new TAboutBox(owner);
}

// Takes the pointer by reference so that the global itself becomes null. Deleting null does
// nothing, so a repeated call is harmless.
template <class T> static void destroy(T*& form) {
    delete form;
    form = nullptr;
}

// The shell goes last. A deleted child widget removes itself from its parent, whereas deleting the
// parent first would delete the children with it and leave their globals dangling for the deletes
// that follow.
void destroyForms() {
    destroy(AboutBox);
    destroy(FormIntegrationProfile);
    destroy(FormNewPlaceBranch);
    destroy(FormRePlaceBranch);
    destroy(FormDeleteBranch);
    destroy(FormDocConnection);
    destroy(FormChoiceStartedObject);
    destroy(FormAlphabeticalCatalogue);
    destroy(FormEditorTerm);
    destroy(FormEditProfile);
    destroy(FormNewProfile);
    destroy(FormChoiceProfile);
    destroy(FormAdjustment);
    destroy(FormTestEditor);
    destroy(FormTesting);
    destroy(FormConnections);
    destroy(Form2);
    destroy(FormShell);
}

} // namespace orv
