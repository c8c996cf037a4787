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
#include "platform/ui.h"
#include "settings/formadjustment.h"
#include "shell/formshell.h"
#include "shell/spheretree.h"
#include "store/state.h"

#include <algorithm>
#include <initializer_list>

namespace orv {

namespace {

bool oneOf(int c, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

// Commands that close the menu and then open a dialog or start something: the view is
// drawn at rest first, so the menu is gone before anything else appears.
bool redrawsFirst(int c) {
    return oneOf(c, {1, 3, 4, 13, 14, 15, 16, 17, 22, 23, 24, 25, 26, 27, 37});
}

// Commands after which the tree around the centre has to be built again.
bool rebuildsAfter(int c) {
    return oneOf(c, {5, 26, 33, 34, 36, 37});
}

void closeMenu() {
    State.MenuState = 0;
}

void showDialog(QDialog* dialog) {
    closeMenu();
    showModal(dialog);
}

} // namespace

void TFormShell::PicMenu1Click(int X, int Y) {
    TPicMenu1& menu = *PicMenu1;
    const int c = menu.Command;
    if (redrawsFirst(c))
        DrawAtRest();

    switch (c) {
    case 1:
        closeMenu();
        break;
    case 2:
        menu.Page = 2;
        CursorToMiddle();
        break;
    case 3:
        showDialog(FormAdjustment);
        break;
    case 4:
        closeMenu();
        ADOTable1.close();
        ADOTable1.setConnection(QString());
        State.MarkedObjectID.clear();
        LoadProfile();
        break;
    case 5:
        closeMenu();
        if (State.MarkedObjectID == State.CurrentObjectID)
            State.MarkedObjectID.clear();
        else
            State.MarkedObjectID = State.CurrentObjectID;
        break;
    case 6:
        menu.Page = 1;
        CursorToMiddle();
        break;
    case 7:
        menu.Page = 3;
        CursorToMiddle();
        break;
    case 11:
    case 21:
    case 31:
        menu.Page = 0;
        break;
    case 13:
        closeMenu();
        ActuateObject(2);
        break;
    case 14:
        closeMenu();
        ActuateObject(3);
        break;
    case 15:
        closeMenu();
        ActuateObject(1);
        break;
    case 16:
        closeMenu();
        ActuateObject(4);
        break;
    case 17:
        showDialog(FormAlphabeticalCatalogue);
        break;
    case 22:
        showDialog(FormEditorTerm);
        break;
    case 23:
        FormConnections->RenameMode = true;
        showDialog(FormConnections);
        break;
    case 24:
        showDialog(FormDocConnection);
        break;
    case 25:
        showDialog(FormChoiceStartedObject);
        break;
    case 26:
        showDialog(Form2);
        break;
    case 27:
        showDialog(FormTestEditor);
        break;
    case 33:
        closeMenu();
        break;
    case 34:
        showDialog(FormRePlaceBranch);
        break;
    case 36:
        closeMenu();
        if (!State.MarkedObjectID.isEmpty()) {
            if (ADOTable1.locate(QStringLiteral("ObjectID"), State.MarkedObjectID)) {
                // An object without a folder cannot be shown; the centre stays where the
                // view is, or the dialogs would work on an object nobody sees.
                QString path;
                if (FindPath(State.MarkedObjectID, path))
                    State.CurrentObjectID = State.MarkedObjectID;
            } else {
                State.MarkedObjectID.clear();
            }
        }
        break;
    case 37:
        showDialog(FormDeleteBranch);
        break;
    default: // 12, 32, 35 and clicks beside the buttons
        break;
    }

    if (rebuildsAfter(c))
        LoadTree(State.CurrentObjectID);
    if (State.MenuState == 1) {
        menu.Hover(Image1->width() / 2, Image1->height() / 2, X, Y, State.ScaleX, State.ScaleY,
                   Canvas());
        Repaint();
    }
}

void TFormShell::PicMenu2Click(int, int) {
    const quint8 d = PicMenu2->Direction;
    switch (PicMenu2->Command) {
    case 1:
        FormConnections->RenameMode = false;
        FormConnections->Slot = d;
        showModal(FormConnections);
        CursorToMiddle();
        break;
    case 2:
        FormNewPlaceBranch->Slot = d;
        showModal(FormNewPlaceBranch);
        CursorToMiddle();
        break;
    case 3:
        FormIntegrationProfile->Slot = d;
        showModal(FormIntegrationProfile);
        CursorToMiddle();
        break;
    default:
        break;
    }
}

} // namespace orv
