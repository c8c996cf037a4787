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
#include "learning/searchdialog.h"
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
    quint8 code;      // ObjectMenu::Code or PlaceMenu::Code
    const char* name; // what the command does, for the reader
    std::function<void(NavigatorWindow&)> run;
    bool redrawFirst = false;
    bool rebuildAfter = false;
};

void closeMenu() {
    View.MenuState = NoMenu;
}

auto page(ObjectMenu::PageNumber p) {
    return [p](NavigatorWindow& s) {
        s.m_objectMenu->Page = p;
        s.CursorToMiddle();
    };
}

auto backToFirstPage() {
    return [](NavigatorWindow& s) { s.m_objectMenu->Page = ObjectMenu::FirstPage; };
}

// Closes the menu and shows a dialog of the single instances.
template <class Dialog> auto show(Dialog*& dialog, std::function<void()> prepare = {}) {
    return [&dialog, prepare](NavigatorWindow&) {
        closeMenu();
        if (prepare)
            prepare();
        showModal(dialog);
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
    if (!locateObject(s.m_objects, State.MarkedObjectID)) {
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
    const BranchPlan plan = PlanChangePlaces(s.m_objects, profileFolder(), current, marked);
    if (plan.refused()) {
        messageBox(refusalMessage(plan));
        return;
    }
    if (!PossibleRename(objectFolder(marked)) || !PossibleRename(objectFolder(current))) {
        messageBox(objectsBusyMessage());
        return;
    }
    rebuildingOnFailure([&] { ExecutePlan(s.m_objects, plan); });
    // What was marked is now in the centre's place: the mark stays on it.
    State.MarkedObjectID = current;
}

const std::vector<MenuCommand>& firstMenuCommands() {
    static const std::vector<MenuCommand> rows = {
        {ObjectMenu::CloseMenu, "close the menu", [](NavigatorWindow&) { closeMenu(); }, true},
        {ObjectMenu::ToEditingPage, "page of editing tools", page(ObjectMenu::EditingPage)},
        // Rebuilt after: a changed box shows at once (the names over the pictograms).
        {ObjectMenu::OpenSettings, "settings", show(settingsDialog), true, true},
        {ObjectMenu::ChangeProfile, "change the profile", changeProfile, true},
        {ObjectMenu::ToggleMark, "mark or unmark the centre", toggleMark, false, true},
        {ObjectMenu::ToActivationPage, "page of activation tools",
         page(ObjectMenu::ActivationPage)},
        {ObjectMenu::ToBranchPage, "page of branch tools", page(ObjectMenu::BranchPage)},
        {ObjectMenu::BackFromActivation, "back to the first page", backToFirstPage()},
        {ObjectMenu::OpenSearch, "search by any word", show(searchDialog), true},
        {ObjectMenu::OpenSecondDocument, "open the second document",
         activate(ActivationMode::FromDocument2), true},
        {ObjectMenu::OpenFirstDocument, "open the first document",
         activate(ActivationMode::FromDocument1), true},
        {ObjectMenu::OpenObjectFolder, "open the folder", activate(ActivationMode::FromFolder),
         true},
        {ObjectMenu::StartObjectProgram, "start the object's program",
         activate(ActivationMode::FromProgram), true},
        {ObjectMenu::OpenCatalogue, "alphabetical catalogue", show(catalogueDialog), true},
        {ObjectMenu::BackFromEditing, "back to the first page", backToFirstPage()},
        {ObjectMenu::OpenTermEditor, "term editor", show(termEditorDialog), true},
        {ObjectMenu::RenameCentre, "rename the centre",
         show(objectNameDialog, [] { objectNameDialog->m_renameMode = true; }), true},
        {ObjectMenu::OpenDocuments, "attached documents", show(documentsDialog), true},
        {ObjectMenu::ChooseObjectProgram, "choose the program to start",
         show(activationTargetDialog), true},
        {ObjectMenu::OpenPictogramEditor, "pictogram editor", show(pictogramEditor), true, true},
        {ObjectMenu::OpenTestEditor, "test editor", show(testEditorDialog), true},
        {ObjectMenu::BackFromBranches, "back to the first page", backToFirstPage()},
        {ObjectMenu::OpenProgress, "progress of the tests", show(progressDialog), true},
        {ObjectMenu::ExchangeWithMarked,
         "exchange the contents of the centre and the marked object", ChangePlaces, false, true},
        {ObjectMenu::SwapBranches, "exchange two branches", show(swapBranchesDialog), false, true},
        {ObjectMenu::JumpToMarked, "jump to the marked object", jumpToMarked, false, true},
        {ObjectMenu::DeleteBranch, "delete a branch", show(deleteBranchDialog), true, true},
    };
    return rows;
}

// The second menu stays open after its commands; the next mouse movement closes it.
template <class Dialog> auto showAtSlot(Dialog*& dialog, std::function<void(quint8)> prepare) {
    return [&dialog, prepare](NavigatorWindow& s) {
        prepare(s.m_placeMenu->Direction);
        showModal(dialog);
        s.CursorToMiddle();
    };
}

const std::vector<MenuCommand>& secondMenuCommands() {
    static const std::vector<MenuCommand> rows = {
        {PlaceMenu::NewObject, "new object at the free position",
         showAtSlot(objectNameDialog,
                    [](quint8 d) {
                        objectNameDialog->m_renameMode = false;
                        objectNameDialog->m_slot = d;
                    })},
        {PlaceMenu::MoveMarkedBranch, "move the marked branch here",
         showAtSlot(moveBranchDialog, [](quint8 d) { moveBranchDialog->m_slot = d; })},
        {PlaceMenu::AttachProfile, "attach another profile's tree here",
         showAtSlot(integrationDialog, [](quint8 d) { integrationDialog->m_slot = d; })},
    };
    return rows;
}

const MenuCommand* commandOf(const std::vector<MenuCommand>& rows, quint8 code) {
    for (const MenuCommand& c : rows)
        if (c.code == code)
            return &c;
    return nullptr; // the codes without a command and clicks beside the buttons do nothing
}

} // namespace

void NavigatorWindow::runObjectMenuCommand() {
    const MenuCommand* c = commandOf(firstMenuCommands(), m_objectMenu->Command);
    if (c && c->redrawFirst)
        DrawAtRest();
    if (c)
        c->run(*this);
    if (c && c->rebuildAfter)
        LoadTree(State.CurrentObjectID);
}

void NavigatorWindow::onObjectMenuClick(int X, int Y) {
    ObjectMenu& menu = *m_objectMenu;
    runObjectMenuCommand();
    if (View.MenuState == ObjectMenuShown) {
        menu.Hover(m_canvas->width() / 2, m_canvas->height() / 2, X, Y, View.ScaleX, View.ScaleY,
                   Canvas());
        Repaint();
    }
}

void NavigatorWindow::onPlaceMenuClick(int, int) {
    if (const MenuCommand* c = commandOf(secondMenuCommands(), m_placeMenu->Command))
        c->run(*this);
}

} // namespace orv
