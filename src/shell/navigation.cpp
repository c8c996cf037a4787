/*
 * Turns pointer input on the navigator into menus, activations and animated moves. Mouse positions
 * are divided by the view scale into design units, which the hit tests map onto pixels of the
 * mask. A neighbour place under the pointer goes through the learning gate first; then an occupied
 * place starts the timer, whose ticks draw frames from the step and direction kept in View and
 * finally load the target, while a free place opens its menu. Mouse movement and clicks are
 * ignored while the timer runs.
 */
#include "shell/navigation.h"

#include "editing/activation.h"
#include "learning/testrun.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/navigatorwindow.h"
#include "shell/view.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "widgets/desktop.h"

#include <cmath>
#include <numbers>

namespace orv {

namespace {

constexpr double Step = std::numbers::pi / 3;

// A light pixel of the mask; a point beside the picture is no hit.
bool lightAt(const QImage& mask, double column, double row) {
    const int x = roundHalfEven(column), y = roundHalfEven(row);
    // Rounding can step past the edge the callers tested: on a mask 900 wide, column 899.6 is
    // inside but rounds to 900, which has no pixel.
    if (x < 0 || y < 0 || x >= mask.width() || y >= mask.height())
        return false;
    const QRgb p = mask.pixel(x, y);
    return qRed(p) > 128 && qGreen(p) > 128 && qBlue(p) > 128;
}

// A neighbour place holds an object (a free place is "0").
bool occupied(int i) {
    // The index is not checked here, so callers must pass 0 to 5. An empty id counts as free too.
    const QString& id = View.NeighbourIDs[size_t(i)];
    return !id.isEmpty() && id != NoLink;
}

} // namespace

// Y grows downwards, so the places run clockwise from the right: place 1 lies at 60 degrees,
// DesignWidth / 6 right of the centre and about 0.29 * DesignHeight below it.
QPointF neighbourPosition(int i) {
    return QPointF(DesignCentreX + std::cos(i * Step) * DesignWidth / 3,
                   DesignCentreY + std::sin(i * Step) * DesignHeight / 3);
}

bool HitCentre(const QImage& mask, double u, double v) {
    if (mask.isNull())
        return false;
    const double w = mask.width(), h = mask.height();
    if (!(DesignCentreX - w / 2 < u && u < DesignCentreX + w / 2 && DesignCentreY - h / 2 < v &&
          v < DesignCentreY + h / 2))
        return false;
    // One design unit is one mask pixel here, and the design centre falls on the mask's middle:
    // with a mask 900 wide, u = DesignCentreX - 100 reads column 350.
    return lightAt(mask, w / 2 + u - DesignCentreX, h / 2 + v - DesignCentreY);
}

bool HitNeighbour(const QImage& mask, int i, double u, double v) {
    if (mask.isNull() || i < 0 || i > 5)
        return false;
    const double w = mask.width(), h = mask.height();
    const QPointF p = neighbourPosition(i);
    if (!(p.x() - w / 6 < u && u < p.x() + w / 6 && p.y() - h / 6 < v && v < p.y() + h / 6))
        return false;
    // The place's rectangle is a third of the mask each way, so the offset from its corner is
    // tripled: with a mask 900 wide, a point 50 right of p.x reads column (50 + 150) * 3 = 600.
    return lightAt(mask, (u - p.x() + w / 6) * 3, (v - p.y() + h / 6) * 3);
}

// The outgoing figure is t of the way along d and the incoming one 1 - t along the opposite i, so
// their centres stay one place apart in each frame. The outgoing radius falls from a third of the
// design size to a ninth while the incoming one does the reverse; they are equal at t = 1/2.
MoveFrame moveFrameGeometry(int step, int returnDirection) {
    const double t = double(step) / AnimationSteps;
    const int d = returnDirection, i = oppositeDirection(d);
    const double cx = DesignCentreX, cy = DesignCentreY;
    const double w = DesignWidth / 3, h = DesignHeight / 3;
    MoveFrame f;
    f.outgoing.level = 3;
    f.outgoing.back = i;
    f.outgoing.cx = cx * (1 - t) + (cx + std::cos(d * Step) * w) * t;
    f.outgoing.cy = cy * (1 - t) + (cy + std::sin(d * Step) * h) * t;
    f.outgoing.rx = DesignWidth / std::pow(3.0, 1 + t);
    f.outgoing.ry = DesignHeight / std::pow(3.0, 1 + t);
    // Grows as the radii shrink, which holds rx * k at 2 * DesignWidth / 3 through the whole move;
    // for the incoming figure the product stays at 2 * DesignWidth / 9.
    f.outgoing.k = 2 * std::pow(3.0, t);
    f.incoming.level = 2;
    f.incoming.back = d;
    f.incoming.cx = cx * t + (cx + std::cos(i * Step) * w) * (1 - t);
    f.incoming.cy = cy * t + (cy + std::sin(i * Step) * h) * (1 - t);
    f.incoming.rx = DesignWidth / std::pow(3.0, 2 - t);
    f.incoming.ry = DesignHeight / std::pow(3.0, 2 - t);
    f.incoming.k = 2 * std::pow(3.0, -t);
    return f;
}

namespace {

void moveFigure(FigurePass& pass, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                double sy, int step, int returnDirection, const PSphere* root,
                std::vector<QRect>* covered) {
    if (returnDirection < 0 || returnDirection > 5)
        return;
    const MoveFrame f = moveFrameGeometry(step, returnDirection);
    // The outgoing call's back direction is also the direction of travel, so it picks the sphere
    // moved to. With a null root both calls get a null sphere.
    const PSphere* target = root ? root->Neighbours[size_t(f.outgoing.back)].get() : nullptr;
    for (const auto& [call, sphere] : {std::pair{f.outgoing, root}, std::pair{f.incoming, target}})
        Fractal(pass, kept, pictures, sx, sy, call.level, call.back, call.cx, call.cy, call.rx,
                call.ry, call.k, sphere, covered);
}

} // namespace

void DrawMoveFrame(QImage& canvas, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                   double sy, int step, int returnDirection, const PSphere* root) {
    drawFigure(canvas, kept.stretches, nullptr, [&](FigurePass& pass, std::vector<QRect>* covered) {
        moveFigure(pass, kept, pictures, sx, sy, step, returnDirection, root, covered);
    });
}

void DrawMoveFrame(QImage& canvas, CanvasChanges& changes, KeptPictures& kept,
                   const NavigatorPictures& pictures, double sx, double sy, int step,
                   int returnDirection, const PSphere* root) {
    drawFigure(canvas, kept.stretches, &changes,
               [&](FigurePass& pass, std::vector<QRect>* covered) {
                   moveFigure(pass, kept, pictures, sx, sy, step, returnDirection, root, covered);
               });
}

void NavigatorWindow::onMouseMove(int X, int Y) {
    if (m_moveTimer->isActive() || View.ScaleX <= 0 || View.ScaleY <= 0)
        return;
    const double u = X / View.ScaleX, v = Y / View.ScaleY;
    switch (View.MenuState) {
    case NoMenu: {
        ShowCursorFor(HitCentre(NavigatorMask, u, v));
        for (int i = 0; i < 6; ++i) {
            if (!HitNeighbour(NavigatorMask, i, u, v))
                continue;
            // ShellReady is false while the gate runs a test, so a movement handled meanwhile
            // cannot start a second one.
            pointAtPlace(i, View.ShellReady);
            break; // the places do not overlap: one is hit at most
        }
        break;
    }
    case ObjectMenuShown:
        m_canvas->DrawOther([&](QImage& canvas) {
            return m_objectMenu->Hover(m_canvas->width() / 2, m_canvas->height() / 2, X, Y,
                                       View.ScaleX, View.ScaleY, canvas);
        });
        Repaint();
        break;
    case PlaceMenuShown: {
        const int d = m_placeMenu->Direction;
        if (!HitNeighbour(NavigatorMask, d, u, v)) {
            View.MenuState = NoMenu;
            DrawAtRest();
        } else {
            const QPointF p = neighbourPosition(d);
            m_canvas->DrawOther([&](QImage& canvas) {
                return m_placeMenu->Hover(roundHalfEven(p.x() * View.ScaleX),
                                          roundHalfEven(p.y() * View.ScaleY), X, Y, View.ScaleX,
                                          View.ScaleY, canvas);
            });
            Repaint();
        }
        break;
    }
    default:
        break;
    }
}

// Returns whether the user may go on. With runTest false no test is run, and if questions are on,
// the answer rests on the m_finished the dialog already holds.
bool NavigatorWindow::passLearningGate(bool runTest) {
    if (!settingsDialog->learningMode())
        return true;
    const bool questions = settingsDialog->testOnMove();
    testRunDialog->setObjectTitle(m_objects.fieldText(QStringLiteral("ObjectName")));
    if (runTest && questions) {
        const bool wasReady = View.ShellReady;
        View.ShellReady = false;
        // Puts back the earlier value instead of true, because a click or key handler further up
        // may have cleared the flag and still need it so. The destructor does this even if the
        // test throws.
        struct Ready {
            bool was;
            ~Ready() { View.ShellReady = was; }
        } ready{wasReady};
        testRunDialog->testBeforeLeaving(settingsDialog->onlyWhenDue());
    }
    CursorToMiddle();
    // An unfinished test keeps the user on this object.
    return !questions || testRunDialog->m_finished;
}

bool NavigatorWindow::mayLeaveCentre() {
    return passLearningGate(true);
}

void NavigatorWindow::pointAtPlace(int i, bool mayTest) {
    if (!passLearningGate(occupied(i) && mayTest))
        return;
    // Set before the timer starts, since each tick reads them. The direction kept is the way back:
    // a move to place 1 stores 4, which the tick turns into 1 again.
    View.AnimationStep = 0;
    View.ReturnDirection = oppositeDirection(i);
    if (occupied(i)) {
        CursorToMiddle();
        m_moveTimer->start();
        return;
    }
    View.MenuState = PlaceMenuShown;
    m_placeMenu->Direction = quint8(i);
    const QPointF p = neighbourPosition(i);
    m_canvas->DrawOther([&](QImage& canvas) {
        return m_placeMenu->Show(roundHalfEven(p.x() * View.ScaleX),
                                 roundHalfEven(p.y() * View.ScaleY), View.ScaleX, View.ScaleY,
                                 canvas);
    });
    Repaint();
}

bool NavigatorWindow::placeOccupied(int i) const {
    return occupied(i);
}

void NavigatorWindow::onAnimationTick() {
    const int s = View.AnimationStep, d = View.ReturnDirection;
    if (d < 0 || d > 5) {
        m_moveTimer->stop();
        return;
    }
    const int i = oppositeDirection(d);
    // Steps 0 and AnimationSteps are both drawn, so loading waits for the tick after the last
    // frame. The timer stops first, or later ticks would load again, as the step stays past the
    // end.
    if (s > AnimationSteps) {
        m_moveTimer->stop();
        // A copy, so the check after LoadTree compares with the id asked for even if the neighbour
        // list has been refilled.
        const QString target = View.NeighbourIDs[size_t(i)];
        LoadTree(target);
        if (State.CurrentObjectID != target) {
            // The target vanished meanwhile: show the old view again, not the last frame.
            DrawAtRest();
            return;
        }
        if (settingsDialog->learningMode() && settingsDialog->activateOnMove())
            activateCurrentObject(ActivationMode::FromDocument1);
        return;
    }
    m_canvas->DrawMoveFrame(KeptDrawing, Pictures, View.ScaleX, View.ScaleY, s, d,
                            View.RootSphere.get());
    Repaint();
    View.AnimationStep = s + 1;
}

void NavigatorWindow::onMouseDown(Qt::MouseButton button, int X, int Y) {
    // Every dialog a click opens runs inside this handler; the tray waits until it ends.
    View.ShellReady = false;
    struct Ready {
        ~Ready() { View.ShellReady = true; }
    } ready;
    if (m_moveTimer->isActive() || View.ScaleX <= 0 || View.ScaleY <= 0)
        return;
    switch (View.MenuState) {
    case NoMenu:
        if (!HitCentre(NavigatorMask, X / View.ScaleX, Y / View.ScaleY)) {
            // Without a tray its menu (help, about, autorun, exit) is here instead.
            if (button == Qt::RightButton && !HasTray())
                ShowTrayMenu();
            return;
        }
        if (button == Qt::LeftButton) {
            activateCurrentObject(ActivationMode::FromProgram);
        } else if (button == Qt::RightButton) {
            openObjectMenu();
        }
        break;
    case ObjectMenuShown:
        if (button == Qt::LeftButton) {
            // Runs the command the menu already holds; the click position serves only to light the
            // buttons again if the menu stays open.
            onObjectMenuClick(X, Y);
            Repaint();
        }
        break;
    case PlaceMenuShown:
        if (button == Qt::LeftButton) {
            onPlaceMenuClick(X, Y);
            Repaint();
        }
        break;
    default:
        break;
    }
}

void NavigatorWindow::ShowCursorFor(bool overCentre) {
    const AnimatedCursor& c = overCentre ? m_centreCursor : m_navigatorCursor;
    // A cursor that failed to load leaves the plain cross.
    m_cursorPlayer->play(c.isNull() ? nullptr : &c);
}

// The middle is taken in the window's own coordinates, in whole pixels (a width of 1921 gives
// 960), and mapped to the screen before the pointer is moved.
void NavigatorWindow::CursorToMiddle() {
    setCursorPos(mapToGlobal(QPoint(width() / 2, height() / 2)));
}

} // namespace orv
