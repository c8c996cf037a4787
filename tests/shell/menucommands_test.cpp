/*
 * Runs the commands of the navigator's two pop-up menus by feeding clicks straight to the window's
 * handlers, then compares the menu state, mark, centre, tree, dialogs and picture with what each
 * command should leave. Most tests load a tree, open a menu, put a command number into it and
 * click; a few reach the command by hovering over a real button. Dialogs are answered by the
 * f.ui.onModal callback, which also records what held at the moment they appeared. The picture
 * checks compare the canvas with a figure drawn afresh, so the reference must be drawn from the
 * tree as it stands after the click.
 */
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
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/fractal.h"
#include "shell/view.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// A point of the first menu at scale 1 that lies on no button.
const QPoint Beside(300, 230);

// The navigator's figure as drawn at rest for the present tree.
QImage atRest(NavigatorWindow& shell) {
    // Size and format have to match the canvas, because QImage's comparison calls pictures of
    // different size or format unequal whatever their pixels.
    QImage img(shell.Canvas().size(), QImage::Format_RGB32);
    KeptPictures nothingKept; // the reference, drawn from its pictures alone
    orv::DrawAtRest(img, nothingKept, shell.Pictures, View.ScaleX, View.ScaleY,
                    View.RootSphere.get());
    return img;
}

// The screen point over a dark pixel of button b of the first menu, shown on (640, 480) at
// scale 1: the dark pixel nearest the middle of the button mask.
QPoint overButton(const ObjectMenu& menu, int b) {
    const QImage& mask = menu.ButtonMaskBitmap;
    const MenuButton& button = menu.Buttons[menu.Page][b];
    QPoint best(-1, -1);
    int bestDist = INT_MAX;
    // The scan leaves out row 0 and column 0 of the mask.
    for (int y = 1; y < mask.height(); ++y) {
        for (int x = 1; x < mask.width(); ++x) {
            const QRgb p = mask.pixel(x, y);
            // A pixel counts as dark only when all three channels are below 127; one bright
            // channel is enough to skip it.
            if (qRed(p) >= 127 || qGreen(p) >= 127 || qBlue(p) >= 127)
                continue;
            // Distance is the sum of the horizontal and vertical offsets. With the strict
            // comparison below, the first of several equally near pixels in scan order wins.
            const int d = std::abs(x - mask.width() / 2) + std::abs(y - mask.height() / 2);
            if (d < bestDist) {
                bestDist = d;
                best = QPoint(x, y);
            }
        }
    }
    // ASSERT_GE cannot be used in a function that returns a value, so after a failure here the
    // point is still worked out from (-1, -1).
    EXPECT_GE(best.x(), 0) << "the button mask has no dark pixel";
    // The background is centred on (640, 480) and the button's X and Y count from its top left
    // corner. With a background 400 wide, a button at X 30 and a dark pixel at column 50, the
    // result is 640 - 200 + 30 + 50 = 520.
    return QPoint(640 - menu.Background.width() / 2 + button.X + best.x(),
                  480 - menu.Background.height() / 2 + button.Y + best.y());
}

// Gives each test an open window on a root "1" with three children, which the tables below address
// as "11", "12" and "13". The rows are added before the window opens.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
        f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
        // a row whose folder has gone
        f.profile().addChild(QStringLiteral("1"), 3, QStringLiteral("Без папки"), false);
        f.open(QSize(1280, 960));
        // Runs in place of each modal dialog and answers Rejected, as a user who cancels would.
        // The comparison has to be made here, since the canvas may be redrawn once the dialog
        // returns.
        f.ui.onModal = [this](QDialog*) {
            restAtShow.push_back(f.shell().Canvas() == atRest(f.shell()));
            return int(QDialog::Rejected);
        };
    }
    void openMenu() {
        // The state is set by hand because the menu's Show is called directly, without the right
        // click that normally opens it.
        View.MenuState = ObjectMenuShown;
        f.shell().m_objectMenu->Show(640, 480, View.ScaleX, View.ScaleY, f.shell().Canvas());
    }
    ObjectMenu& menu() { return *f.shell().m_objectMenu; }

    ShellFixture f;
    // One entry for each dialog shown through the default callback, true if the canvas then held
    // the figure at rest with no menu on it.
    std::vector<bool> restAtShow;
    bool renameAtShow = false;
};

// Rest expects the figure at rest; Menu expects a picture that differs from it; Any leaves the
// picture unchecked.
enum class Before { Rest, Menu, Any };

// One row of the first menu's table: the situation before the click, then the outcome expected
// after it.
struct Command1Case {
    int command;
    const char* centre; // the centre before the click
    const char* marked;
    int menuState; // after the click
    // The page expected after the click. A command that closes the menu leaves the page where it
    // was.
    int page;
    const char* expectMarked;
    const char* expectCentre;
    // A function rather than a pointer, so that the global dialog is read when the test runs and
    // not when the table is built.
    QDialog* (*dialog)(); // the dialog shown, or null
    Before before;        // what the picture held when the dialog appeared
};

// The test calls the row's function unconditionally, so a row without a dialog needs a function
// that returns null, not a null function pointer.
QDialog* none() {
    return nullptr;
}

// Test names must be unique, and commands 5 and 36 have several rows, so the row index is added:
// the first row of command 5 becomes Command5_4.
std::string caseName(const ::testing::TestParamInfo<Command1Case>& info) {
    const Command1Case& c = info.param;
    return "Command" + std::to_string(c.command) + "_" + std::to_string(info.index);
}

class FirstMenuCommandTest : public MenuCommandsTest,
                             public ::testing::WithParamInterface<Command1Case> {};

TEST_P(FirstMenuCommandTest, Performs) {
    const Command1Case& c = GetParam();
    NavigatorWindow& shell = f.shell();
    // The centre is loaded before the mark is set, and the tree is then loaded again so that the
    // spheres in memory carry the mark.
    shell.LoadTree(QString::fromLatin1(c.centre));
    State.MarkedObjectID = QString::fromLatin1(c.marked);
    shell.LoadTree(State.CurrentObjectID); // draws the mark
    // Starts cleared, so that the check further down can tell that command 23 set it.
    objectNameDialog->m_renameMode = false;
    openMenu();
    // The tens digit of a command is its page: 23 belongs to page 2 and 7 to page 0.
    menu().Page = quint8(c.command / 10);
    menu().Command = quint8(c.command);
    // Forgets earlier cursor moves, so that the check below sees those of the click alone.
    f.ui.cursorMoves.clear();

    shell.onObjectMenuClick(Beside.x(), Beside.y());

    EXPECT_EQ(View.MenuState, c.menuState);
    EXPECT_EQ(menu().Page, c.page);
    EXPECT_EQ(State.MarkedObjectID, QString::fromLatin1(c.expectMarked));
    EXPECT_EQ(State.CurrentObjectID, QString::fromLatin1(c.expectCentre));
    // the tree in memory is the one around the centre, with the mark as it stands now
    ASSERT_TRUE(View.RootSphere);
    EXPECT_EQ(View.RootSphere->Folder, objectFolder(State.CurrentObjectID));
    EXPECT_EQ(View.RootSphere->Marked, State.MarkedObjectID == State.CurrentObjectID);
    EXPECT_EQ(shell.m_objects.fieldText(QStringLiteral("ObjectID")), State.CurrentObjectID);

    if (QDialog* d = c.dialog()) {
        // Has to stop the test on failure, because the next lines read element 0 of the recorded
        // lists.
        ASSERT_EQ(f.ui.shown.size(), 1u);
        EXPECT_EQ(f.ui.shown[0], d);
        if (c.before != Before::Any) {
            EXPECT_EQ(restAtShow[0], c.before == Before::Rest);
        }
    } else {
        EXPECT_TRUE(f.ui.shown.empty());
    }
    EXPECT_EQ(objectNameDialog->m_renameMode, c.command == 23);
    // the page commands bring the cursor back to the middle of the window
    const bool recentres = c.command == 2 || c.command == 6 || c.command == 7;
    EXPECT_EQ(!f.ui.cursorMoves.empty(), recentres);

    if (c.menuState == 0)
        EXPECT_EQ(shell.Canvas(), atRest(shell)) << "a closed menu leaves the figure at rest";
    else
        EXPECT_NE(shell.Canvas(), atRest(shell)) << "an open menu stays on the picture";
}

// The cast fixes the lambda's return type. Without it the lambda would return the derived dialog's
// pointer type and would not convert to the function pointer in the case structs.
#define DLG(dialog) [] { return static_cast<QDialog*>(dialog); }

// Commands 2, 6 and 7 keep the menu open and turn to pages 2, 1 and 3, while 11, 21 and 31 turn
// back to page 0. Commands 0 and 35 leave the menu open on its page. The others close it, so
// command 12 ends with state 0 and page 1. "15" is an ID without a row, and "13" one whose folder
// is absent.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstMenuCommandTest,
    ::testing::Values(
        // cmd centre marked  state page marked  centre dialog
        Command1Case{1, "1", "", 0, 0, "", "1", none, Before::Any},
        Command1Case{2, "1", "", 1, 2, "", "1", none, Before::Any},
        Command1Case{3, "1", "", 0, 0, "", "1", DLG(settingsDialog), Before::Rest},
        // profile change: the mark goes and the profile opens at its root
        Command1Case{4, "11", "11", 0, 0, "", "1", DLG(profileChooser), Before::Any},
        Command1Case{5, "1", "", 0, 0, "1", "1", none, Before::Any},
        Command1Case{5, "1", "1", 0, 0, "", "1", none, Before::Any},
        Command1Case{5, "11", "1", 0, 0, "11", "11", none, Before::Any},
        Command1Case{6, "1", "", 1, 1, "", "1", none, Before::Any},
        Command1Case{7, "1", "", 1, 3, "", "1", none, Before::Any},
        Command1Case{11, "1", "", 1, 0, "", "1", none, Before::Any},
        Command1Case{12, "1", "11", 0, 1, "11", "1", DLG(searchDialog), Before::Rest},
        Command1Case{13, "1", "", 0, 1, "", "1", none, Before::Any},
        Command1Case{14, "1", "", 0, 1, "", "1", none, Before::Any},
        Command1Case{15, "1", "", 0, 1, "", "1", none, Before::Any},
        Command1Case{16, "1", "", 0, 1, "", "1", none, Before::Any},
        Command1Case{17, "1", "", 0, 1, "", "1", DLG(catalogueDialog), Before::Rest},
        Command1Case{21, "1", "", 1, 0, "", "1", none, Before::Any},
        Command1Case{22, "1", "", 0, 2, "", "1", DLG(termEditorDialog), Before::Rest},
        Command1Case{23, "1", "", 0, 2, "", "1", DLG(objectNameDialog), Before::Rest},
        Command1Case{24, "1", "", 0, 2, "", "1", DLG(documentsDialog), Before::Rest},
        Command1Case{25, "1", "", 0, 2, "", "1", DLG(activationTargetDialog), Before::Rest},
        Command1Case{26, "1", "", 0, 2, "", "1", DLG(pictogramEditor), Before::Rest},
        Command1Case{27, "1", "", 0, 2, "", "1", DLG(testEditorDialog), Before::Rest},
        Command1Case{31, "1", "", 1, 0, "", "1", none, Before::Any},
        Command1Case{32, "1", "11", 0, 3, "11", "1", DLG(progressDialog), Before::Rest},
        // the contents change places and the mark goes with the marked contents
        Command1Case{33, "1", "11", 0, 3, "1", "1", none, Before::Any},
        // the branch exchange opens over the menu; the rebuild after it removes the menu
        Command1Case{34, "1", "11", 0, 3, "11", "1", DLG(swapBranchesDialog), Before::Menu},
        Command1Case{35, "1", "11", 1, 3, "11", "1", none, Before::Any},
        // jump to the marked object
        Command1Case{36, "1", "11", 0, 3, "11", "11", none, Before::Any},
        Command1Case{36, "11", "", 0, 3, "", "11", none, Before::Any},
        // its row was deleted: the mark goes, the centre stays
        Command1Case{36, "12", "15", 0, 3, "", "12", none, Before::Any},
        // its row is there but its folder is not: nothing to show, the centre stays
        Command1Case{36, "1", "13", 0, 3, "13", "1", none, Before::Any},
        Command1Case{37, "11", "", 0, 3, "", "11", DLG(deleteBranchDialog), Before::Rest},
        Command1Case{0, "1", "", 1, 0, "", "1", none, Before::Any}),
    caseName);

TEST_F(MenuCommandsTest, DoNothingCommandsLeaveThePictureAsItWas) {
    for (int c : {0, 35}) {
        openMenu();
        menu().Page = quint8(c / 10);
        // Hovering first puts whatever it draws into the reference picture. It also works out a
        // command of its own, so the command under test is set only afterwards.
        menu().Hover(640, 480, Beside.x(), Beside.y(), 1, 1, f.shell().Canvas());
        const QImage before = f.shell().Canvas();
        menu().Command = quint8(c);
        f.shell().onObjectMenuClick(Beside.x(), Beside.y());
        EXPECT_EQ(View.MenuState, ObjectMenuShown) << c;
        EXPECT_EQ(f.shell().Canvas(), before) << c;
    }
}

TEST_F(MenuCommandsTest, PageTwoShowsItsOwnButtonsUntilBack) {
    // Page 2 gets pictures of its own, so its buttons can be told from page 0's.
    const QString dir = joinPath(f.program.data(), QStringLiteral("Menu1"));
    // The pictures pass through JPEG, so ownAt accepts a range around this yellow instead of the
    // exact colour.
    const QColor own(250, 250, 0);
    for (int b = 1; b <= 6; ++b)
        for (const char* end : {"b.jpg", "w.jpg"})
            writeJpeg(solidPicture(100, 80, own), dir,
                      joinPath(dir, QStringLiteral("mnubt2%1").arg(b) + QLatin1String(end)), 95);
    // The menu is loaded again to pick up the pictures just written, before it is shown.
    menu().Load(f.program.data());
    openMenu();

    // overButton reads the current page, so this point belongs to button 2 of page 0. The same
    // point is sampled after each page change, to see whose button is drawn there.
    const QPoint settings = overButton(menu(), 2);
    auto ownAt = [&](QPoint p) {
        const QRgb px = f.shell().Canvas().pixel(p);
        return qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) < 60;
    };
    EXPECT_FALSE(ownAt(settings));

    const QPoint toPage2 = overButton(menu(), 1);
    menu().Hover(640, 480, toPage2.x(), toPage2.y(), 1, 1, f.shell().Canvas());
    // Stops here if the hover missed the button, since the click would then carry out another
    // command.
    ASSERT_EQ(menu().Command, ObjectMenu::ToEditingPage);
    f.shell().onObjectMenuClick(toPage2.x(), toPage2.y());
    EXPECT_EQ(View.MenuState, ObjectMenuShown);
    EXPECT_EQ(menu().Page, ObjectMenu::EditingPage);
    // the click position now lies over page 2's first button, drawn lit
    EXPECT_EQ(menu().Command, ObjectMenu::OpenTermEditor);
    EXPECT_TRUE(ownAt(settings));

    // Button b of page 2 stands for command 21 + b, so button 0 gives 21, the way back, and button
    // 6 gives 27.
    for (int b = 0; b < 7; ++b) {
        const QPoint p = overButton(menu(), b);
        menu().Hover(640, 480, p.x(), p.y(), 1, 1, f.shell().Canvas());
        EXPECT_EQ(menu().Command, 21 + b) << "button " << b;
    }
    const QPoint back = overButton(menu(), 0);
    menu().Hover(640, 480, back.x(), back.y(), 1, 1, f.shell().Canvas());
    f.shell().onObjectMenuClick(back.x(), back.y());
    EXPECT_EQ(View.MenuState, ObjectMenuShown);
    EXPECT_EQ(menu().Page, 0);
    EXPECT_EQ(menu().Command, 1); // the back button of page 0 is under the mouse
    EXPECT_FALSE(ownAt(settings));
    EXPECT_TRUE(f.ui.shown.empty());
}

TEST_F(MenuCommandsTest, UnmarkingRebuildsTheFigureUnmarked) {
    State.MarkedObjectID = QStringLiteral("1");
    f.shell().LoadTree(QStringLiteral("1"));
    // Without a marked tree at the start, finding it unmarked at the end would prove nothing.
    ASSERT_TRUE(View.RootSphere->Marked);
    openMenu();
    // Buttons of page 0 count from 0 and its commands from 1, so button 4 is command 5, the mark
    // toggle.
    const QPoint mark = overButton(menu(), 4);
    menu().Hover(640, 480, mark.x(), mark.y(), 1, 1, f.shell().Canvas());
    ASSERT_EQ(menu().Command, ObjectMenu::ToggleMark);
    f.shell().onObjectMenuClick(mark.x(), mark.y());
    EXPECT_EQ(View.MenuState, NoMenu);
    EXPECT_TRUE(State.MarkedObjectID.isEmpty());
    EXPECT_FALSE(View.RootSphere->Marked);
    EXPECT_EQ(f.shell().Canvas(), atRest(f.shell()));
}

// One row of the second menu's table. The slot function reads the slot number out of the dialog
// the row expects; both functions are null where no dialog is due.
struct Command2Case {
    int command;
    QDialog* (*dialog)();
    quint8 (*slot)();
};

// GoogleTest finds this overload by the argument's type and prints the command number in place of
// the struct's raw bytes.
void PrintTo(const Command2Case& c, std::ostream* os) {
    *os << "command " << c.command;
}

class SecondMenuCommandTest : public MenuCommandsTest,
                              public ::testing::WithParamInterface<Command2Case> {};

TEST_P(SecondMenuCommandTest, SetsTheSlotAndShowsItsDialog) {
    const Command2Case& c = GetParam();
    // Starts as true, so that a command which clears the rename mode can be told from one that
    // leaves it alone.
    objectNameDialog->m_renameMode = true;
    // The slots start at 0, so the 4 expected below can only have been stored by the click.
    objectNameDialog->m_slot = moveBranchDialog->m_slot = integrationDialog->m_slot = 0;
    quint8 slotAtShow = 9;
    // Replaces the callback set in SetUp, so restAtShow stays empty here. The slot is read while
    // the dialog is up, because it must be set before the dialog is shown.
    f.ui.onModal = [&](QDialog*) {
        slotAtShow = c.slot ? c.slot() : 9;
        renameAtShow = objectNameDialog->m_renameMode;
        return int(QDialog::Rejected);
    };
    View.MenuState = PlaceMenuShown;
    // The point (427, 203) is the rounded centre of place 4 at scale 1, and that direction should
    // reach the dialog's slot unchanged.
    f.shell().m_placeMenu->Direction = 4;
    f.shell().m_placeMenu->Show(427, 203, 1, 1, f.shell().Canvas());
    f.shell().m_placeMenu->Command = quint8(c.command);
    f.ui.cursorMoves.clear();

    f.shell().onPlaceMenuClick(427, 203);

    // The second menu stays open after all four commands, with or without a dialog.
    EXPECT_EQ(View.MenuState, PlaceMenuShown);
    if (!c.dialog) {
        EXPECT_TRUE(f.ui.shown.empty());
        EXPECT_TRUE(f.ui.cursorMoves.empty());
        return;
    }
    EXPECT_EQ(f.ui.cursorMoves.size(), 1u); // after the dialog, the cursor to the middle
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0], c.dialog());
    EXPECT_EQ(slotAtShow, 4);
    EXPECT_EQ(renameAtShow, c.command != 1); // only a new object clears the rename mode
}

// The row for command 0 has no functions and checks that such a click shows nothing and leaves the
// cursor alone. Each command occurs once, so its number alone makes a unique test name.
INSTANTIATE_TEST_SUITE_P(
    Table, SecondMenuCommandTest,
    ::testing::Values(
        Command2Case{1, DLG(objectNameDialog), [] { return objectNameDialog->m_slot; }},
        Command2Case{2, DLG(moveBranchDialog), [] { return moveBranchDialog->m_slot; }},
        Command2Case{3, DLG(integrationDialog), [] { return integrationDialog->m_slot; }},
        Command2Case{0, nullptr, nullptr}),
    [](const auto& info) { return "Command" + std::to_string(info.param.command); });

} // namespace
