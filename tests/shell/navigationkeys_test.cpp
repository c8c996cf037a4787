// The navigator's keys: each key in each situation (a neighbour there or a free place, learning
// mode with its test, a move running, a menu open) does what the pointer would, and the menus'
// buttons follow the arrows and Enter.

#include "editing/integrationdialog.h"
#include "editing/objectnamedialog.h"
#include "learning/searchdialog.h"
#include "learning/testrun.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/fractal.h"
#include "shell/navigation.h"
#include "shell/navigationkeys.h"
#include "shell/view.h"
#include "tests/support/shellfixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// navigatorKey is checked as a plain table: a key and its modifiers go in, a command comes out,
// and no window is involved. The keypad flag must change nothing: keypad 4 still gives connection
// 4. Ctrl does change the meaning: Ctrl+1 gives None, and F counts only together with Ctrl.
TEST(NavigatorKeys, KeysAndTheirActions) {
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyAction action;
        // 1 to 6 goes with KeyAction::Connection and 0 with the other actions, so a digit left
        // behind in the command, such as a 7 carried along with None, fails the row.
        int connection;
    } cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, KeyAction::Quit, 0},
        {"Esc with Shift still ends", Qt::Key_Escape, Qt::ShiftModifier, KeyAction::Quit, 0},
        {"digit 1", Qt::Key_1, Qt::NoModifier, KeyAction::Connection, 1},
        {"digit 6", Qt::Key_6, Qt::NoModifier, KeyAction::Connection, 6},
        {"keypad 4", Qt::Key_4, Qt::KeypadModifier, KeyAction::Connection, 4},
        {"digit 7 is no connection", Qt::Key_7, Qt::NoModifier, KeyAction::None, 0},
        {"digit 0 is no connection", Qt::Key_0, Qt::NoModifier, KeyAction::None, 0},
        {"Ctrl+1 is not a move", Qt::Key_1, Qt::ControlModifier, KeyAction::None, 0},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, KeyAction::Enter, 0},
        {"Return", Qt::Key_Return, Qt::NoModifier, KeyAction::Enter, 0},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, KeyAction::Parent, 0},
        {"Home", Qt::Key_Home, Qt::NoModifier, KeyAction::Root, 0},
        {"menu key", Qt::Key_Menu, Qt::NoModifier, KeyAction::Menu, 0},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, KeyAction::Menu, 0},
        {"F10 alone", Qt::Key_F10, Qt::NoModifier, KeyAction::None, 0},
        {"F1", Qt::Key_F1, Qt::NoModifier, KeyAction::Help, 0},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, KeyAction::Search, 0},
        {"F alone", Qt::Key_F, Qt::NoModifier, KeyAction::None, 0},
        {"keypad arrow", Qt::Key_Left, Qt::KeypadModifier, KeyAction::Left, 0},
    };
    for (const auto& c : cases) {
        // All rows share the same two expectations, so without this label a failure would not tell
        // which key it came from.
        SCOPED_TRACE(c.what);
        const KeyCommand k = navigatorKey(c.key, c.modifiers);
        EXPECT_EQ(k.action, c.action);
        EXPECT_EQ(k.connection, c.connection);
    }
}

// The states enter() can build before a key is pressed. The two test situations switch on the same
// settings and differ only in whether the test dialog counts as finished when it returns.
enum class Situation { Plain, TestLeftUnfinished, TestFinished, MoveRunning, FirstMenuOpen };

// Drives the real window through its key and mouse handlers. The animation advances only when
// ticks() calls the timer's handler, and dialogs are answered by a handler, so a whole move or a
// modal test runs inside one test without an event loop.
class NavigatorKeysTest : public ::testing::Test {
protected:
    // The children go into the profile before the window is opened, because some tests press a key
    // straight away without loading the tree themselves.
    void SetUp() override {
        // Around the root (rotation 0, connection k in direction k - 1): 11 right, 13 lower
        // left, 16 upper right; 11 (rotation 3) has its parent on the left.
        f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
        f.profile().addChild(QStringLiteral("1"), 3, QStringLiteral("Химия"));
        f.profile().addChild(QStringLiteral("1"), 6, QStringLiteral("Биология"));
        f.open();
        settingsDialog->m_activateOnMoveBox->setChecked(false); // no activation on move
        // This handler answers the modal dialogs. It returns Rejected even for a finished test, so
        // the rows where the move goes on show that the shell goes by m_finished and not by the
        // dialog's result.
        f.ui.onModal = [this](QDialog* d) {
            if (d == testRunDialog)
                testRunDialog->m_finished = m_finishTest;
            return int(QDialog::Rejected);
        };
    }
    NavigatorWindow& shell() { return f.shell(); }
    // The timer's ticks, while it runs.
    void ticks(int n) {
        // The timer is asked before each tick, so a count larger than the move needs does no harm:
        // after the two ticks of enter(), a further ticks(7) just stops when the move has landed.
        for (int k = 0; k < n && shell().m_moveTimer->isActive(); ++k)
            shell().onAnimationTick();
    }
    // Needs the tree of the row already loaded, since the move starts from the current centre and
    // the menu opens over it. The settings are written in every call, on or off, so no row
    // inherits learning mode from the one before.
    void enter(Situation s) {
        const bool learning = s == Situation::TestLeftUnfinished || s == Situation::TestFinished;
        settingsDialog->m_learningModeBox->setChecked(learning);
        settingsDialog->m_testOnMoveBox->setChecked(learning);
        m_finishTest = s == Situation::TestFinished;
        // The dialog outlives the row, so a test finished in an earlier row would still be marked
        // as finished here.
        testRunDialog->m_finished = false;
        if (s == Situation::MoveRunning) {
            // Direction 0 is the right-hand place, where 11 stands around the root. Moving the
            // pointer there starts the move and two ticks leave it part way, which is why each of
            // these rows must end at 11 whatever key is pressed.
            const QPointF p = neighbourPosition(0);
            shell().onMouseMove(int(p.x()), int(p.y()));
            ticks(2);
        }
        if (s == Situation::FirstMenuOpen)
            shell().onMouseDown(Qt::RightButton, shell().width() / 2, shell().height() / 2);
    }
    // What became of the key, once every move it started has ended: the centre, whether a move
    // ran, the menu left open, the dialogs shown and the files opened.
    QString outcome(bool moving) {
        // The move is run to its end before the centre is read. By then the timer has stopped, so
        // whether a move ran has to be found out by the caller beforehand and passed in.
        ticks(7);
        // The parts are joined in a fixed order: centre, move, menu, dialogs, files. The expected
        // strings must keep to it, as in "centre 11, moved, test".
        QStringList o{QStringLiteral("centre ") + State.CurrentObjectID};
        if (moving)
            o << QStringLiteral("moved");
        if (View.MenuState == ObjectMenuShown)
            o << QStringLiteral("menu 1");
        if (View.MenuState == PlaceMenuShown)
            o << QStringLiteral("menu 2 at %1").arg(shell().m_placeMenu->Direction);
        // Dialogs other than the test and the search appear under their window title, so one that
        // was not expected still shows up in the text and fails the row.
        for (QDialog* d : f.ui.shown)
            o << (d == testRunDialog  ? QStringLiteral("test")
                  : d == searchDialog ? QStringLiteral("search")
                                      : d->windowTitle());
        // Only the file name is kept, which frees the expected strings from the folder the program
        // runs in.
        for (const QString& opened : f.ui.opened)
            o << QStringLiteral("opened ") + QFileInfo(opened).fileName();
        return o.join(QStringLiteral(", "));
    }
    ShellFixture f;
    // Set by enter() but read only when the test dialog is shown, by the handler installed in
    // SetUp.
    bool m_finishTest = false;
};

// Each row closes the menu, loads its tree, enters its situation, clears the records and presses
// one key; the result is compared as one line of text. A key that should be dropped is therefore
// checked for everything it might have done, not only for the centre.
TEST_F(NavigatorKeysTest, EachKeyInEachSituation) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Connections turn with the object: the direction is the connection minus 1 plus the rotation.
    // For 11, with rotation 3, connection 1 points to 3, the left, where its parent is, and
    // connection 2 points to 4, hence "menu 2 at 4". Arrows go by the picture instead: around the
    // root the left place is free, so Left takes the lower left one and reaches 13.
    const struct {
        const char* what;
        Situation situation;
        const char* centre;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* outcome;
    } cases[] = {
        {"1: the neighbour on connection 1", Situation::Plain, "1", Qt::Key_1, none,
         "centre 11, moved"},
        {"keypad 3", Situation::Plain, "1", Qt::Key_3, Qt::KeypadModifier, "centre 13, moved"},
        {"2 on a free place opens the second menu there", Situation::Plain, "1", Qt::Key_2, none,
         "centre 1, menu 2 at 1"},
        {"1 of a child is its parent", Situation::Plain, "11", Qt::Key_1, none, "centre 1, moved"},
        {"2 of a child: connections turn with the object", Situation::Plain, "11", Qt::Key_2, none,
         "centre 11, menu 2 at 4"},
        {"Right", Situation::Plain, "1", Qt::Key_Right, none, "centre 11, moved"},
        {"Left, the left place free: lower left", Situation::Plain, "1", Qt::Key_Left, none,
         "centre 13, moved"},
        {"Up: upper right, upper left being free", Situation::Plain, "1", Qt::Key_Up, none,
         "centre 16, moved"},
        {"Down: lower left first", Situation::Plain, "1", Qt::Key_Down, none, "centre 13, moved"},
        {"Right with no neighbour that way", Situation::Plain, "11", Qt::Key_Right, none,
         "centre 11"},
        {"Backspace at the root", Situation::Plain, "1", Qt::Key_Backspace, none, "centre 1"},
        {"Backspace to the parent", Situation::Plain, "11", Qt::Key_Backspace, none,
         "centre 1, moved"},
        {"Home jumps to the root", Situation::Plain, "11", Qt::Key_Home, none, "centre 1"},
        {"Enter activates the centre", Situation::Plain, "1", Qt::Key_Return, none,
         "centre 1, opened 1"},
        {"menu key", Situation::Plain, "1", Qt::Key_Menu, none, "centre 1, menu 1"},
        {"Shift+F10", Situation::Plain, "1", Qt::Key_F10, Qt::ShiftModifier, "centre 1, menu 1"},
        {"F1", Situation::Plain, "1", Qt::Key_F1, none, "centre 1, opened Help.htm"},
        {"Ctrl+F", Situation::Plain, "1", Qt::Key_F, Qt::ControlModifier, "centre 1, search"},

        {"learning: 1 asks the test, left unfinished", Situation::TestLeftUnfinished, "1",
         Qt::Key_1, none, "centre 1, test"},
        {"learning: an arrow asks it too", Situation::TestLeftUnfinished, "1", Qt::Key_Right, none,
         "centre 1, test"},
        {"learning: Backspace", Situation::TestLeftUnfinished, "11", Qt::Key_Backspace, none,
         "centre 11, test"},
        {"learning: Home cannot jump past the test", Situation::TestLeftUnfinished, "11",
         Qt::Key_Home, none, "centre 11, test"},
        {"learning: a free place, as the pointer, after an unfinished test",
         Situation::TestLeftUnfinished, "1", Qt::Key_2, none, "centre 1"},
        {"learning: Enter leaves nothing", Situation::TestLeftUnfinished, "1", Qt::Key_Return, none,
         "centre 1, opened 1"},
        {"learning: 1, test finished", Situation::TestFinished, "1", Qt::Key_1, none,
         "centre 11, moved, test"},
        {"learning: Home, test finished", Situation::TestFinished, "11", Qt::Key_Home, none,
         "centre 1, test"},

        {"during a move: 3 is dropped", Situation::MoveRunning, "1", Qt::Key_3, none,
         "centre 11, moved"},
        {"during a move: Home is dropped", Situation::MoveRunning, "1", Qt::Key_Home, none,
         "centre 11, moved"},
        {"during a move: the menu key is dropped", Situation::MoveRunning, "1", Qt::Key_Menu, none,
         "centre 11, moved"},
        {"during a move: Ctrl+F is dropped", Situation::MoveRunning, "1", Qt::Key_F,
         Qt::ControlModifier, "centre 11, moved"},
        {"during a move: Enter is dropped", Situation::MoveRunning, "1", Qt::Key_Return, none,
         "centre 11, moved"},

        {"menu open: 1 does not move", Situation::FirstMenuOpen, "1", Qt::Key_1, none,
         "centre 1, menu 1"},
        {"menu open: Home does not jump", Situation::FirstMenuOpen, "11", Qt::Key_Home, none,
         "centre 11, menu 1"},
        {"menu open: Ctrl+F waits", Situation::FirstMenuOpen, "1", Qt::Key_F, Qt::ControlModifier,
         "centre 1, menu 1"},
        {"menu open: Enter with no button lit", Situation::FirstMenuOpen, "1", Qt::Key_Return, none,
         "centre 1, menu 1"},
        {"menu open: F1", Situation::FirstMenuOpen, "1", Qt::Key_F1, none,
         "centre 1, menu 1, opened Help.htm"},
        {"menu open: the menu key closes it", Situation::FirstMenuOpen, "1", Qt::Key_Menu, none,
         "centre 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A row may end with a menu open, as the menu key row does; the next one would otherwise
        // start inside that menu.
        View.MenuState = NoMenu;
        ASSERT_TRUE(shell().LoadTree(QString::fromUtf8(c.centre)));
        enter(c.situation);
        // Cleared only after the situation is set up, so that the outcome holds what the key did
        // and nothing from the preparation.
        f.ui.shown.clear();
        f.ui.opened.clear();
        // Both values are taken right before the key, since the key itself may start a move or,
        // wrongly, disturb the running one.
        const int step = View.AnimationStep;
        const bool wasMoving = shell().m_moveTimer->isActive();
        shell().onKeyDown(c.key, c.modifiers);
        // The final centre would not show a move that was restarted or pushed on by the key,
        // because it would still land on 11. The unchanged step does.
        if (wasMoving) {
            EXPECT_EQ(View.AnimationStep, step) << "the move went on as it was";
        }
        // The flag has to be set again after every key, whether it was acted on or dropped.
        EXPECT_TRUE(View.ShellReady);
        EXPECT_EQ(outcome(shell().m_moveTimer->isActive()), QString::fromUtf8(c.outcome));
        // outcome() has already run any move to its end, so the canvas must now hold a view at
        // rest and can be compared pixel by pixel with one drawn separately. With a menu open the
        // two would differ, so those rows skip this.
        if (View.MenuState == NoMenu) {
            EXPECT_EQ(shell().Canvas(), [this] {
                QImage img(shell().Canvas().size(), QImage::Format_RGB32);
                KeptPictures nothingKept; // the reference, drawn from its pictures alone
                DrawAtRest(img, nothingKept, shell().Pictures, View.ScaleX, View.ScaleY,
                           View.RootSphere.get());
                return img;
            }()) << "no menu is left on the picture";
        }
    }
}

// A dark pixel of button b's mask, as a point of the first menu shown in the middle.
QPoint overButton(const NavigatorWindow& shell, int b) {
    // No scale enters the sum below, so the point is right for a menu shown at scale 1. The
    // background is halved as an integer because the menu is centred on the middle of the window.
    const ObjectMenu& menu = *shell.m_objectMenu;
    const QImage& mask = menu.ButtonMaskBitmap;
    const MenuButton& button = menu.Buttons[menu.Page][size_t(b)];
    // The search begins in the middle of the mask and covers its lower right quarter. A pixel
    // counts as dark only when red, green and blue are all below 127.
    for (int y = mask.height() / 2; y < mask.height(); ++y)
        for (int x = mask.width() / 2; x < mask.width(); ++x)
            if (qRed(mask.pixel(x, y)) < 127 && qGreen(mask.pixel(x, y)) < 127 &&
                qBlue(mask.pixel(x, y)) < 127)
                return QPoint(shell.width() / 2 - menu.Background.width() / 2 + button.X + x,
                              shell.height() / 2 - menu.Background.height() / 2 + button.Y + y);
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and the caller goes on with the point (0, 0).
    ADD_FAILURE() << "no dark pixel in the button mask";
    return {};
}

// Command is ten times the page plus the button counted from 1: button 1 gives 2 on page 0 and 22
// on page 2, and the last of the seven gives 27 there. After each key the pointer is put over the
// same button, and neither the command nor a single pixel may change.
TEST_F(NavigatorKeysTest, ArrowsAndEnterWorkTheFirstMenuAsThePointerDoes) {
    shell().onKeyDown(Qt::Key_Menu);
    ASSERT_EQ(View.MenuState, 1);
    ObjectMenu& menu = *shell().m_objectMenu;
    // The steps form one walk through the menu: each starts from the page and the lit button the
    // one before left, so they can't be reordered.
    const struct {
        int key;
        int page, command; // after the key
    } steps[] = {
        {Qt::Key_Right, 0, 1},   // the first arrow lights "back"
        {Qt::Key_Right, 0, 2},   // "edit": page 2
        {Qt::Key_Return, 2, 22}, // on page 2 the same button is the term editor
        {Qt::Key_Left, 2, 21},   // back
        {Qt::Key_Up, 2, 27},     // round the menu: the last button
        {Qt::Key_Down, 2, 21},   {Qt::Key_Return, 0, 1}, // page 0 again, "back" still lit
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to command " << s.command);
        shell().onKeyDown(s.key);
        EXPECT_EQ(View.MenuState, 1);
        EXPECT_EQ(menu.Page, s.page);
        EXPECT_EQ(menu.Command, s.command);
        // The picture of the lit button is the one the pointer lights.
        const QImage byKey = shell().Canvas().copy();
        const QPoint over = overButton(shell(), menu.KeyButton);
        // Hover draws into the live canvas, which is why the picture made by the key was copied
        // first.
        menu.Hover(shell().width() / 2, shell().height() / 2, over.x(), over.y(), View.ScaleX,
                   View.ScaleY, shell().Canvas());
        EXPECT_EQ(menu.Command, s.command);
        EXPECT_EQ(shell().Canvas(), byKey);
    }
    shell().onKeyDown(Qt::Key_Return); // "back" closes the menu
    EXPECT_EQ(View.MenuState, 0);
    // The walk lit the term editor's button but pressed Enter only on buttons that change the page
    // or close the menu, so no dialog may have appeared.
    EXPECT_TRUE(f.ui.shown.empty());
}

// Unlike the first menu, which swallows a digit, the second one gives way to it: the last part
// presses 1 with the menu still open and expects a move.
TEST_F(NavigatorKeysTest, ArrowsAndEnterWorkTheSecondMenuAndAnotherKeyLeavesIt) {
    shell().onKeyDown(Qt::Key_2);
    ASSERT_EQ(View.MenuState, 2);
    shell().onKeyDown(Qt::Key_Right);
    EXPECT_EQ(shell().m_placeMenu->Command, 1);
    shell().onKeyDown(Qt::Key_Return);
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0], objectNameDialog);
    EXPECT_FALSE(objectNameDialog->m_renameMode);
    // The slot is the direction of the free place: connection 2 of the root, with rotation 0,
    // gives 2 - 1 = 1.
    EXPECT_EQ(objectNameDialog->m_slot, 1);
    shell().onKeyDown(Qt::Key_Left); // round to the last button
    EXPECT_EQ(shell().m_placeMenu->Command, 3);
    shell().onKeyDown(Qt::Key_Return);
    // The list of shown dialogs keeps growing during the test, so the newest one is its last
    // entry.
    EXPECT_EQ(f.ui.shown.back(), integrationDialog);
    EXPECT_EQ(View.MenuState, 2) << "the second menu stays open after its commands";

    shell().onKeyDown(Qt::Key_1); // leaves the free place and moves
    EXPECT_EQ(View.MenuState, 0);
    EXPECT_TRUE(shell().m_moveTimer->isActive());
    ticks(7);
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
}

TEST_F(NavigatorKeysTest, TheNavigatorIsNamedAfterTheCentre) {
    EXPECT_EQ(shell().accessibleName(), QStringLiteral("Корень"));
    shell().onKeyDown(Qt::Key_6);
    // The name is read once the move has landed on 16, whose name must have replaced the root's.
    ticks(7);
    EXPECT_EQ(shell().accessibleName(), QStringLiteral("Биология"));
}

} // namespace
