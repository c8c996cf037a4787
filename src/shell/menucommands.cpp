// The commands of the two picture menus: one row each, with what it runs, whether the view
// is drawn at rest first (so the menu is gone before a dialog appears) and whether the
// tree is built again afterwards. A dialog joins the menus by adding or changing its row.

#include "editing/activation.h"
#include "editing/activationtargetdialog.h"
#include "editing/branchquestion.h"
#include "editing/deletebranchdialog.h"
#include "editing/documentsdialog.h"
#include "editing/integrationdialog.h"
#include "editing/movebranchdialog.h"
#include "editing/objectnamedialog.h"
#include "editing/profilebusy.h"
#include "editing/swapbranchesdialog.h"
#include "learning/catalogue.h"
#include "learning/pictogrameditor.h"
#include "learning/progressdialog.h"
#include "learning/termeditor.h"
#include "learning/testeditor.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/navigatorwindow.h"
#include "shell/spheretree.h"
#include "shell/view.h"
#include "store/branches.h"
#include "store/layout.h"
#include "store/objects.h"
#include "widgets/desktop.h"

#include <QDialog>
#include <functional>

namespace orv {

namespace {

struct MenuCommand {
    int code;
    const char* name; // what the command does, for the reader
    std::function<void(NavigatorWindow&)> run;
    bool redrawFirst = false;
    bool rebuildAfter = false;
};

void closeMenu() {
    View.MenuState = 0;
}

auto page(quint8 p) {
    return [p](NavigatorWindow& s) {
        s.PicMenu1->Page = p;
        s.CursorToMiddle();
    };
}

auto backToFirstPage() {
    return [](NavigatorWindow& s) { s.PicMenu1->Page = 0; };
}

// Closes the menu and shows a dialog of the single instances.
template <class Form> auto show(Form*& form, std::function<void()> prepare = {}) {
    return [&form, prepare](NavigatorWindow&) {
        closeMenu();
        if (prepare)
            prepare();
        showModal(form);
    };
}

auto activate(ActivationMode mode) {
    return [mode](NavigatorWindow&) {
        closeMenu();
        activateCurrentObject(mode);
    };
}

void changeProfile(NavigatorWindow& s) {
    closeMenu();
    s.CloseProfile();
    State.MarkedObjectID.clear();
    s.LoadProfile();
}

void toggleMark(NavigatorWindow&) {
    closeMenu();
    if (State.MarkedObjectID == State.CurrentObjectID)
        State.MarkedObjectID.clear();
    else
        State.MarkedObjectID = State.CurrentObjectID;
}

// The centre moves only to a marked object that still has its row and its folder, so it
// never names an object that is not drawn; without the row the mark is cleared.
void jumpToMarked(NavigatorWindow& s) {
    closeMenu();
    if (State.MarkedObjectID.isEmpty())
        return;
    if (!locateObject(s.ADOTable1, State.MarkedObjectID)) {
        State.MarkedObjectID.clear();
        return;
    }
    QString path;
    if (FindPath(State.MarkedObjectID, path))
        State.CurrentObjectID = State.MarkedObjectID;
}

// The centre and the marked object exchange their contents; identifiers and links stay, so
// the centre now shows what was marked, and the mark goes with it. Only the two folders need
// to be free.
void ChangePlaces(NavigatorWindow& s) {
    closeMenu();
    // The centre's folder is renamed: the program itself must not stand in it.
    setCurrentDir(State.ProgramFolder);
    const QString current = State.CurrentObjectID;
    const QString marked = State.MarkedObjectID;
    if (marked.isEmpty() || marked == current)
        return;
    const BranchPlan plan = PlanChangePlaces(s.ADOTable1, profileFolder(), current, marked);
    if (plan.refused()) {
        messageBox(refusalMessage(plan));
        return;
    }
    if (!PossibleRename(objectFolder(marked)) || !PossibleRename(objectFolder(current))) {
        messageBox(objectsBusyMessage());
        return;
    }
    rebuildingOnFailure([&] { ExecutePlan(s.ADOTable1, plan); });
    // What was marked is now in the centre's place: the mark stays on it.
    State.MarkedObjectID = current;
}

const std::vector<MenuCommand>& firstMenuCommands() {
    static const std::vector<MenuCommand> rows = {
        {1, "close the menu", [](NavigatorWindow&) { closeMenu(); }, true},
        {2, "page of editing tools", page(2)},
        {3, "settings", show(settingsDialog), true},
        {4, "change the profile", changeProfile, true},
        {5, "mark or unmark the centre", toggleMark, false, true},
        {6, "page of activation tools", page(1)},
        {7, "page of branch tools", page(3)},
        {11, "back to the first page", backToFirstPage()},
        {13, "open the second document", activate(ActivationMode::FromDocument2), true},
        {14, "open the first document", activate(ActivationMode::FromDocument1), true},
        {15, "open the folder", activate(ActivationMode::FromFolder), true},
        {16, "start the object's program", activate(ActivationMode::FromProgram), true},
        {17, "alphabetical catalogue", show(catalogueDialog), true},
        {21, "back to the first page", backToFirstPage()},
        {22, "term editor", show(termEditorDialog), true},
        {23, "rename the centre",
         show(objectNameDialog, [] { objectNameDialog->m_renameMode = true; }), true},
        {24, "attached documents", show(documentsDialog), true},
        {25, "choose the program to start", show(activationTargetDialog), true},
        {26, "pictogram editor", show(pictogramEditor), true, true},
        {27, "test editor", show(testEditorDialog), true},
        {31, "back to the first page", backToFirstPage()},
        {33, "exchange the contents of the centre and the marked object", ChangePlaces, false,
         true},
        {34, "exchange two branches", show(swapBranchesDialog), false, true},
        {35, "progress of the tests", show(progressDialog), true},
        {36, "jump to the marked object", jumpToMarked, false, true},
        {37, "delete a branch", show(deleteBranchDialog), true, true},
    };
    return rows;
}

// The second menu stays open after its commands; the next mouse movement closes it.
template <class Form> auto showAtSlot(Form*& form, std::function<void(quint8)> prepare) {
    return [&form, prepare](NavigatorWindow& s) {
        prepare(s.PicMenu2->Direction);
        showModal(form);
        s.CursorToMiddle();
    };
}

const std::vector<MenuCommand>& secondMenuCommands() {
    static const std::vector<MenuCommand> rows = {
        {1, "new object at the free position",
         showAtSlot(objectNameDialog,
                    [](quint8 d) {
                        objectNameDialog->m_renameMode = false;
                        objectNameDialog->m_slot = d;
                    })},
        {2, "move the marked branch here",
         showAtSlot(moveBranchDialog, [](quint8 d) { moveBranchDialog->m_slot = d; })},
        {3, "attach another profile's tree here",
         showAtSlot(integrationDialog, [](quint8 d) { integrationDialog->m_slot = d; })},
    };
    return rows;
}

const MenuCommand* commandOf(const std::vector<MenuCommand>& rows, int code) {
    for (const MenuCommand& c : rows)
        if (c.code == code)
            return &c;
    return nullptr; // 12, 32 and clicks beside the buttons do nothing
}

} // namespace

void NavigatorWindow::PicMenu1Click(int X, int Y) {
    ObjectMenu& menu = *PicMenu1;
    const MenuCommand* c = commandOf(firstMenuCommands(), menu.Command);
    if (c && c->redrawFirst)
        DrawAtRest();
    if (c)
        c->run(*this);
    if (c && c->rebuildAfter)
        LoadTree(State.CurrentObjectID);
    if (View.MenuState == 1) {
        menu.Hover(Image1->width() / 2, Image1->height() / 2, X, Y, View.ScaleX, View.ScaleY,
                   Canvas());
        Repaint();
    }
}

void NavigatorWindow::PicMenu2Click(int, int) {
    if (const MenuCommand* c = commandOf(secondMenuCommands(), PicMenu2->Command))
        c->run(*this);
}

} // namespace orv
