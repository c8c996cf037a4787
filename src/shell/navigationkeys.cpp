#include "shell/navigationkeys.h"

#include "editing/activation.h"
#include "learning/foundobject.h"
#include "learning/searchdialog.h"
#include "session/programstate.h"
#include "shell/navigation.h"
#include "shell/navigatorwindow.h"
#include "shell/view.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "widgets/desktop.h"

namespace orv {

KeyCommand navigatorKey(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape)
        return {KeyAction::Quit};
    if (key == Qt::Key_F && held == Qt::ControlModifier)
        return {KeyAction::Search};
    if (key == Qt::Key_F10 && held == Qt::ShiftModifier)
        return {KeyAction::Menu};
    if (held != Qt::NoModifier)
        return {};
    if (key >= Qt::Key_1 && key <= Qt::Key_6)
        return {KeyAction::Connection, key - Qt::Key_0};
    switch (key) {
    case Qt::Key_Left:
        return {KeyAction::Left};
    case Qt::Key_Right:
        return {KeyAction::Right};
    case Qt::Key_Up:
        return {KeyAction::Up};
    case Qt::Key_Down:
        return {KeyAction::Down};
    case Qt::Key_Backspace:
        return {KeyAction::Parent};
    case Qt::Key_Home:
        return {KeyAction::Root};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {KeyAction::Enter};
    case Qt::Key_Menu:
        return {KeyAction::Menu};
    case Qt::Key_F1:
        return {KeyAction::Help};
    default:
        return {};
    }
}

std::span<const int> arrowPlaces(KeyAction arrow) {
    // Directions: 0 right, 1 lower right, 2 lower left, 3 left, 4 upper left, 5 upper right.
    static constexpr int right[] = {0, 5, 1}, left[] = {3, 4, 2}, up[] = {4, 5}, down[] = {2, 1};
    switch (arrow) {
    case KeyAction::Right:
        return right;
    case KeyAction::Left:
        return left;
    case KeyAction::Up:
        return up;
    case KeyAction::Down:
        return down;
    default:
        return {};
    }
}

namespace {

// The next button an arrow lights among count: forwards for Right and Down, backwards for
// Left and Up, round the menu; the first arrow after a Show starts at either end.
int nextButton(int lit, int count, KeyAction arrow) {
    const bool forwards = arrow == KeyAction::Right || arrow == KeyAction::Down;
    if (lit < 0)
        return forwards ? 0 : count - 1;
    return (lit + (forwards ? 1 : count - 1)) % count;
}

bool isArrow(KeyAction a) {
    return a == KeyAction::Left || a == KeyAction::Right || a == KeyAction::Up ||
           a == KeyAction::Down;
}

} // namespace

void NavigatorWindow::openObjectMenu() {
    View.MenuState = ObjectMenuShown;
    m_canvas->DrawOther([&](QImage& canvas) {
        return m_objectMenu->Show(m_canvas->width() / 2, m_canvas->height() / 2, View.ScaleX,
                                  View.ScaleY, canvas);
    });
    Repaint();
}

void NavigatorWindow::lightObjectMenuButton(int button) {
    m_canvas->DrawOther([&](QImage& canvas) {
        return m_objectMenu->Light(m_canvas->width() / 2, m_canvas->height() / 2, button,
                                   View.ScaleX, View.ScaleY, canvas);
    });
    Repaint();
}

void NavigatorWindow::lightPlaceMenuButton(int button) {
    const QPointF p = neighbourPosition(m_placeMenu->Direction);
    m_canvas->DrawOther([&](QImage& canvas) {
        return m_placeMenu->Light(roundHalfEven(p.x() * View.ScaleX),
                                  roundHalfEven(p.y() * View.ScaleY), button, View.ScaleX,
                                  View.ScaleY, canvas);
    });
    Repaint();
}

void NavigatorWindow::onNavigationKey(const KeyCommand& k) {
    if (k.action == KeyAction::Quit) {
        close();
        return;
    }
    // Dropped, as the pointer's input is: during a move (the view a key would act on is not
    // the one on the screen yet), inside one of the shell's own modal steps, and before a
    // profile is open.
    if (k.action == KeyAction::None || m_moveTimer->isActive() || !View.ShellReady ||
        !MouseAttached || View.ScaleX <= 0 || View.ScaleY <= 0)
        return;
    if (k.action == KeyAction::Help) {
        showHelp();
        return;
    }
    // Every dialog a key opens runs inside this handler; the tray waits until it ends.
    View.ShellReady = false;
    struct Ready {
        ~Ready() { View.ShellReady = true; }
    } ready;

    if (View.MenuState == ObjectMenuShown) {
        if (isArrow(k.action)) {
            lightObjectMenuButton(nextButton(m_objectMenu->KeyButton, 7, k.action));
        } else if (k.action == KeyAction::Enter) {
            runObjectMenuCommand();
            // A page command leaves the menu open: the new page's buttons, the same one lit.
            if (View.MenuState == ObjectMenuShown)
                lightObjectMenuButton(m_objectMenu->KeyButton);
            Repaint();
        } else if (k.action == KeyAction::Menu) {
            View.MenuState = NoMenu;
            DrawAtRest();
        }
        // Anything else waits for the menu to close, as the pointer does.
        return;
    }
    if (View.MenuState == PlaceMenuShown) {
        if (isArrow(k.action)) {
            lightPlaceMenuButton(nextButton(m_placeMenu->KeyButton, 3, k.action));
            return;
        }
        if (k.action == KeyAction::Enter) {
            onPlaceMenuClick(0, 0);
            Repaint();
            return;
        }
        // Another key leaves the free place, as the pointer leaving it does.
        View.MenuState = NoMenu;
        DrawAtRest();
    }

    const QString centre = State.CurrentObjectID;
    switch (k.action) {
    case KeyAction::Connection:
        pointAtPlace(directionOfConnection(k.connection, FindRoot(centre)), true);
        break;
    case KeyAction::Left:
    case KeyAction::Right:
    case KeyAction::Up:
    case KeyAction::Down:
        for (int i : arrowPlaces(k.action)) {
            if (placeOccupied(i)) {
                pointAtPlace(i, true);
                break;
            }
        }
        break;
    case KeyAction::Parent:
        // The root has no parent: its connection 1 leads to a child.
        if (centre != RootObjectID) {
            const int up = directionOfConnection(1, FindRoot(centre));
            if (placeOccupied(up))
                pointAtPlace(up, true);
        }
        break;
    case KeyAction::Root:
        if (centre != RootObjectID)
            CentreFoundObject(RootObjectID);
        break;
    case KeyAction::Enter:
        activateCurrentObject(ActivationMode::FromProgram);
        break;
    case KeyAction::Menu:
        openObjectMenu();
        break;
    case KeyAction::Search:
        showModal(searchDialog);
        break;
    default:
        break;
    }
}

} // namespace orv
