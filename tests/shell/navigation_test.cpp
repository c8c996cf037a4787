/*
 * Checks moving through the navigator on three levels: hit tests against a small made-up mask, the
 * geometry and drawing of the slide between two views, and the window's own mouse handling. The
 * window tests open a profile, pass positions in a 1280 x 960 design space to the handlers and
 * call the animation handler by hand, one step per call. A slide takes seven calls: six draw
 * frames 0 to 5 and the seventh loads the target. Results are read from the shared View and State
 * objects and from the canvas, which is compared with a figure drawn afresh.
 */
#include "learning/testrun.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/navigation.h"
#include "shell/view.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

QImage solid(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour | 0xff000000);
    return img;
}

// Drops the alpha byte, which solid forces to opaque, so that expected colours can be written as
// plain six-digit values.
QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xffffff;
}

// ---- Hit tests on a synthetic navigator shape ----------------------------------------------

// 30 x 20, light everywhere except a dark pixel at (20, 5) and a pixel whose red is 128.
QImage shape() {
    QImage m = solid(30, 20, 0xc8c8c8);
    m.setPixel(20, 5, 0xff202020);
    // Green and blue are full here and only red is at 128, so a test that took brightness from the
    // other channels would wrongly call the pixel light.
    m.setPixel(4, 4, 0xff80ffff);
    return m;
}

TEST(HitTest, CentreReadsTheMaskInsideTheStrictRectangle) {
    const QImage m = shape();
    // The rectangle is 625 < u < 655, 470 < v < 490; the mask pixel is (u - 625, v - 470).
    const struct {
        // The mask is 30 x 20 and centred on (640, 480), which gives the rectangle its bounds.
        // Halves round to the even number: 645.5 - 625 = 20.5 goes down to 20, while 19.5 goes up
        // to 20 and 21.5 up to 22. At 654.8 the column is 29.8, which rounds to 30, one past the
        // last column, and must count as a miss rather than be read.
        const char* what;
        double u, v;
        bool hit;
    } cases[] = {
        {"middle of the shape", 640, 480, true},
        {"on the dark pixel", 645, 475, false},
        {"column 20.5 rounds to the dark 20", 645.5, 475, false},
        {"column 19.5 rounds to the dark 20", 644.5, 475, false},
        {"column 21.5 rounds to 22", 646.5, 475, true},
        {"red 128 is not light", 629, 474, false},
        {"on the left edge", 625, 480, false},
        {"on the top edge", 640, 470, false},
        {"just inside the left edge", 625.2, 480, true},
        {"inside, but column 29.8 rounds beyond the picture", 654.8, 480, false},
        {"outside", 700, 480, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitCentre(m, c.u, c.v), c.hit) << c.what;
    // An empty mask gives no hit, even in the middle.
    EXPECT_FALSE(HitCentre(QImage(), 640, 480));
}

TEST(HitTest, NeighbourPlacesUseTheShapeScaledDownByThree) {
    const QImage m = shape();
    // Places lie 60 degrees apart on an ellipse with half-axes 426.667 and 320. Place 1 is
    // therefore at 640 + 213.333 and 480 + 277.128, and place 4 is its mirror image through the
    // centre.
    const struct {
        int i;
        double x, y;
    } places[] = {
        {0, 1066.667, 480}, {1, 853.333, 757.128}, {3, 213.333, 480}, {4, 426.667, 202.872}};
    for (const auto& p : places) {
        const QPointF c = neighbourPosition(p.i);
        EXPECT_NEAR(c.x(), p.x, 1e-3) << p.i;
        EXPECT_NEAR(c.y(), p.y, 1e-3) << p.i;
        // Half-extent 5 x 3.33; mask column (u - x + 5) * 3.
        EXPECT_TRUE(HitNeighbour(m, p.i, c.x(), c.y())) << p.i;
        // The dark pixel (20, 5) shrinks to (6.667, 1.667) from the shape's corner, which is 1.667
        // right of the place's centre and 1.667 above it.
        EXPECT_FALSE(HitNeighbour(m, p.i, c.x() + 20.0 / 3 - 5, c.y() + 5.0 / 3 - 10.0 / 3))
            << "dark pixel around " << p.i;
        EXPECT_FALSE(HitNeighbour(m, p.i, c.x() + 5, c.y())) << "edge of " << p.i;
        // The column is (4.8 + 5) * 3 = 29.4, which rounds to 29 and still lies in the mask; 0.1
        // further on it is 29.7 and rounds to 30.
        EXPECT_TRUE(HitNeighbour(m, p.i, c.x() + 4.8, c.y())) << p.i;
        EXPECT_FALSE(HitNeighbour(m, p.i, c.x() + 4.9, c.y())) << "column 29.7 is beyond " << p.i;
        // The next place round the ring must not answer for this one's centre.
        EXPECT_FALSE(HitNeighbour(m, (p.i + 1) % 6, c.x(), c.y())) << "other place " << p.i;
    }
    EXPECT_FALSE(HitNeighbour(QImage(), 0, 1066.667, 480));
}

// ---- Animation frames ----------------------------------------------------------------------

TEST(MoveFrame, OldViewSlidesAwayAndTargetComesIn) {
    // The horizontal half-axis of the ring around the middle sphere, and a third of it for the
    // ring one level further out. The vertical ones are three quarters of these.
    const double third = 1280.0 / 3, ninth = 1280.0 / 9;
    // A larger k means a smaller picture: going from 2 to 6 shrinks the old view by three, and
    // going from 2 to 2/3 enlarges the target by three. Growth by a constant factor gives k = 2 *
    // 3^(-step/5), so the values at steps 2 and 3 multiply to 4/3, as checked at the end. Linear
    // growth would give about 1.76.
    const struct {
        int step, returnDirection;
        QPointF out, in;
        double outRx, inRx, outK, inK;
    } cases[] = {
        // Step 0 is the view at rest: the target at its place with level-1 spacing.
        {0, 3, {640, 480}, neighbourPosition(0), third, ninth, 2, 2},
        {0, 4, {640, 480}, neighbourPosition(1), third, ninth, 2, 2},
        // Step 5: the old centre opposite the target, shrunk by 3; the target in the middle.
        {5, 3, neighbourPosition(3), {640, 480}, ninth, third, 6, 2.0 / 3},
        {5, 4, neighbourPosition(4), {640, 480}, ninth, third, 6, 2.0 / 3},
    };
    for (const auto& c : cases) {
        const MoveFrame f = moveFrameGeometry(c.step, c.returnDirection);
        // The target lies opposite the way back: return direction 3 gives 0, and 4 gives 7 % 6 =
        // 1.
        const int target = (c.returnDirection + 3) % 6;
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", back " << c.returnDirection);
        EXPECT_EQ(f.outgoing.level, 3);
        // Each half of the frame names the direction in which the other half lies. The drawing
        // leaves that direction out, so that neither sphere is drawn twice.
        EXPECT_EQ(f.outgoing.back, target);
        EXPECT_NEAR(f.outgoing.cx, c.out.x(), 1e-9);
        EXPECT_NEAR(f.outgoing.cy, c.out.y(), 1e-9);
        EXPECT_NEAR(f.outgoing.rx, c.outRx, 1e-9);
        EXPECT_NEAR(f.outgoing.ry, c.outRx * 0.75, 1e-9);
        EXPECT_NEAR(f.outgoing.k, c.outK, 1e-9);
        EXPECT_EQ(f.incoming.level, 2);
        EXPECT_EQ(f.incoming.back, c.returnDirection);
        EXPECT_NEAR(f.incoming.cx, c.in.x(), 1e-9);
        EXPECT_NEAR(f.incoming.cy, c.in.y(), 1e-9);
        EXPECT_NEAR(f.incoming.rx, c.inRx, 1e-9);
        EXPECT_NEAR(f.incoming.ry, c.inRx * 0.75, 1e-9);
        EXPECT_NEAR(f.incoming.k, c.inK, 1e-9);
    }
    // Halfway the target has grown by the square root of 3.
    EXPECT_NEAR(moveFrameGeometry(2, 3).incoming.k * moveFrameGeometry(3, 3).incoming.k, 4.0 / 3,
                1e-9);
}

// One colour for each level, so that a single sampled pixel tells which level's frame was drawn
// there.
constexpr QRgb Frame3 = 0x2a4c8e, Frame2 = 0x208040, Frame1 = 0x802040, Frame0 = 0x404040;

NavigatorPictures solidPictures() {
    NavigatorPictures p;
    const QSize sizes[4] = {{10, 8}, {20, 16}, {50, 40}, {102, 88}};
    const QRgb colours[4] = {Frame0, Frame1, Frame2, Frame3};
    // Both variants of m get the same pictures, so these tests do not depend on which one the
    // drawing picks.
    for (int m = 0; m <= 1; ++m)
        for (int l = 0; l <= 3; ++l)
            p.FrameImages[m][l] = solid(sizes[l].width(), sizes[l].height(), colours[l]);
    // Masks are three quarters of the frame's size, which leaves a rim where the frame colour can
    // be sampled. Level 0 gets none.
    for (int l = 1; l <= 3; ++l)
        p.MaskImages[l] = solid(sizes[l].width() * 3 / 4, sizes[l].height() * 3 / 4, 0x0f0f0f);
    return p;
}

// Root with the target in direction 0 and another sphere in direction 3; the target's own
// neighbours: 0 ahead and 3 back to the root.
std::unique_ptr<PSphere> smallTree() {
    auto root = std::make_unique<PSphere>();
    root->Pictogram = solid(60, 40, 0x505050);
    root->Neighbours[0] = std::make_unique<PSphere>();
    root->Neighbours[3] = std::make_unique<PSphere>();
    PSphere* target = root->Neighbours[0].get();
    target->Pictogram = solid(30, 20, 0x606060);
    target->Neighbours[0] = std::make_unique<PSphere>();
    target->Neighbours[3] = std::make_unique<PSphere>();
    return root;
}

TEST(MoveFrame, FirstFrameIsTheViewAtRestAndLastHasTheTargetMagnified) {
    const NavigatorPictures p = solidPictures();
    KeptPictures keptPictures;
    const auto root = smallTree();
    // The two pictures start out black and white, so they can only match if the move frame paints
    // the whole area, background included.
    QImage rest = solid(1280, 960, 0), frame = solid(1280, 960, 0xffffff);
    DrawAtRest(rest, keptPictures, p, 1, 1, root.get());
    DrawMoveFrame(frame, keptPictures, p, 1, 1, 0, 3, root.get());
    EXPECT_EQ(frame, rest);

    // Step 5 is drawn over the earlier frame without clearing it first, so leftovers of step 0
    // would show at the black sample points.
    DrawMoveFrame(frame, keptPictures, p, 1, 1, 5, 3, root.get());
    // The old centre now lies at x 213.333 with its ring 142.222 wide, so its other neighbour is
    // near 71 and the spot left out for the target near 356. The target's frame, 50 wide, is drawn
    // 150 wide and reaches from 565 to 715: 570 is inside and 560 is not. Its neighbour lies
    // 426.667 to the right of the middle, at 1067.
    const struct {
        const char* what;
        int x, y;
        QRgb expected;
    } cases[] = {
        {"old centre at the left, alone: the target's way back is skipped", 213, 467, Frame3},
        {"old centre's other neighbour", 71, 480, Frame2},
        {"the old centre does not draw the target itself", 356, 480, 0},
        {"target in the middle", 640, 430, Frame2},
        {"target frame three times its size", 570, 480, Frame2},
        {"beyond it", 560, 480, 0},
        {"the target's neighbour at level-2 spacing", 1067, 480, Frame1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(frame, c.x, c.y), c.expected) << c.what;
}

// ---- The navigator's mouse handlers --------------------------------------------------------

class Navigation : public ::testing::Test {
protected:
    // The window is not opened here. Each test calls f.open itself, which lets it change the
    // profile or choose the size first.
    void SetUp() override {
        f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика")); // direction 0
        settings(false, false, false);
    }
    void settings(bool learning, bool activate, bool questions) {
        settingsDialog->m_learningModeBox->setChecked(learning);
        settingsDialog->m_activateOnMoveBox->setChecked(activate);
        settingsDialog->m_testOnMoveBox->setChecked(questions);
    }
    NavigatorWindow& shell() { return f.shell(); }
    // Turns a design position into a window pixel with the scale currently in View, so the window
    // must be open first. At a scale of 1.5, x 1066.667 becomes 1600.
    static QPoint pixel(QPointF design) {
        return QPoint(roundHalfEven(design.x() * View.ScaleX),
                      roundHalfEven(design.y() * View.ScaleY));
    }
    void moveTo(QPointF design) {
        const QPoint p = pixel(design);
        shell().onMouseMove(p.x(), p.y());
    }
    // Calls the timer's handler directly, so a test knows exactly how many steps have been taken
    // and need not wait for the timer.
    void ticks(int n) {
        for (int k = 0; k < n; ++k)
            shell().onAnimationTick();
    }
    QImage atRest() {
        QImage img(shell().Canvas().size(), QImage::Format_RGB32);
        KeptPictures nothingKept; // the reference, drawn from its pictures alone
        DrawAtRest(img, nothingKept, shell().Pictures, View.ScaleX, View.ScaleY,
                   View.RootSphere.get());
        return img;
    }
    // In global coordinates, because the recorded cursor moves are compared with it.
    QPoint middle() {
        return shell().mapToGlobal(QPoint(shell().width() / 2, shell().height() / 2));
    }
    // Looks through all moves recorded since the list was last cleared, not just the latest one.
    bool cursorWentToMiddle() {
        const QPoint m = middle();
        return std::find(f.ui.cursorMoves.begin(), f.ui.cursorMoves.end(), m) !=
               f.ui.cursorMoves.end();
    }
    ShellFixture f;
};

TEST_F(Navigation, PointingAtANeighbourSlidesThereAndSwitchesOnTheSeventhTick) {
    // The second size has another aspect ratio, so horizontal and vertical positions no longer
    // share one scale.
    for (const QSize size : {QSize(1280, 960), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        f.open(size);
        // Also shows on the second pass that opening again starts at the root, as the first pass
        // ended at "11".
        ASSERT_EQ(View.NeighbourIDs[0], QStringLiteral("11"));
        moveTo(neighbourPosition(0));
        EXPECT_TRUE(shell().m_moveTimer->isActive());
        EXPECT_EQ(View.ReturnDirection, 3);
        EXPECT_TRUE(cursorWentToMiddle());

        // The centre changes only after the last frame, so it must still be the root here.
        ticks(6); // frames 0..5
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
        EXPECT_TRUE(shell().m_moveTimer->isActive());
        EXPECT_NE(shell().Canvas(), atRest()) << "the last frame is not the view at rest";

        ticks(1);
        EXPECT_FALSE(shell().m_moveTimer->isActive());
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
        // Moving also changes the process's current directory to the new object's folder.
        // Canonical paths keep symbolic links from making equal folders look different.
        EXPECT_EQ(QDir(currentDir()).canonicalPath(),
                  QDir(objectFolder(QStringLiteral("11"))).canonicalPath());
        EXPECT_EQ(shell().Canvas(), atRest());
        EXPECT_EQ(View.NeighbourIDs[3], QStringLiteral("1")); // the way back
        // Otherwise the move recorded in this pass could satisfy the cursor check of the next one.
        f.ui.cursorMoves.clear();
    }
}

TEST_F(Navigation, MemoryFreedBeforeAMoveGoesBackOnceTheNewViewRests) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in its quarantine";
#endif
    f.open();
    // 32 MB freed in the heap's middle (the last block, after them, stays), as the pictures of
    // a move leave it.
    const double before = residentMB();
    std::vector<std::unique_ptr<char[]>> blocks;
    // 512 blocks of 64 KB make up the 32 MB to be freed, and the 513th is the one kept.
    for (int i = 0; i < 513; ++i) {
        blocks.emplace_back(new char[64 << 10]);
        // Writing to the blocks makes their pages resident; memory merely allocated might not show
        // in the measurement.
        std::memset(blocks.back().get(), 1, 64 << 10);
    }
    // Taken out of the vector before it is cleared, so it survives and keeps the freed blocks from
    // being the heap's end, which an allocator could give back by itself.
    const std::unique_ptr<char[]> last = std::move(blocks.back());
    blocks.clear();
    const double held = residentMB();
    // The test means something only if most of the 32 MB is still held after the blocks are freed.
    // The 8 MB of slack allows for other changes in the process.
    ASSERT_GT(held, before + 24) << "MB";
    moveTo(neighbourPosition(0));
    ticks(7);
    ASSERT_EQ(State.CurrentObjectID, QStringLiteral("11"));
    QElapsedTimer rest;
    rest.start();
    // Runs the event loop for a second, because work put off until the view rests can only happen
    // there.
    while (rest.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_LT(residentMB(), held - 24) << "MB";
}

TEST_F(Navigation, InputDuringTheAnimationIsDropped) {
    f.open();
    moveTo(neighbourPosition(0));
    ASSERT_TRUE(shell().m_moveTimer->isActive());
    ticks(2);
    // A deep copy, independent of later drawing on the canvas.
    const QImage frame = shell().Canvas().copy();
    moveTo(neighbourPosition(3)); // a free place: would open the second menu
    const QPoint centre = pixel({640, 480});
    shell().onMouseDown(Qt::RightButton, centre.x(), centre.y());
    EXPECT_EQ(View.MenuState, NoMenu);
    EXPECT_TRUE(View.ShellReady);
    EXPECT_EQ(View.AnimationStep, 2);
    EXPECT_EQ(shell().Canvas(), frame);
    // Two steps were taken before the input and five after it make seven, so the dropped input has
    // neither restarted nor advanced the slide.
    ticks(5);
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
}

TEST_F(Navigation, FreePlaceOpensTheSecondMenuUntilThePointerLeavesIt) {
    f.open();
    // The profile has a neighbour in direction 0 only, so place 4 is free.
    moveTo(neighbourPosition(4));
    EXPECT_EQ(View.MenuState, PlaceMenuShown);
    EXPECT_EQ(shell().m_placeMenu->Direction, 4);
    EXPECT_FALSE(shell().m_moveTimer->isActive());

    moveTo(neighbourPosition(4) + QPointF(2, 1)); // still on the place
    EXPECT_EQ(View.MenuState, PlaceMenuShown);

    // Spoils the picture on purpose, so that the comparison below passes only if closing the menu
    // redraws the whole figure.
    shell().Canvas().fill(Qt::white);
    moveTo({640, 480});
    EXPECT_EQ(View.MenuState, NoMenu);
    EXPECT_EQ(shell().Canvas(), atRest());
}

TEST_F(Navigation, CursorShowsWhetherThePointerIsOverTheCentre) {
    f.open();
    // Compares addresses, not contents, so the parameter has to be a reference to the window's own
    // cursor. Where a cursor is null, nothing is expected to be playing.
    const auto expected = [](const AnimatedCursor& c) { return c.isNull() ? nullptr : &c; };
    moveTo({640, 480});
    EXPECT_EQ(shell().m_cursorPlayer->playing(), expected(shell().m_centreCursor));
    // This point lies outside the centre shape and away from the six places, so no move or menu
    // gets in the way.
    moveTo({100, 100});
    EXPECT_EQ(shell().m_cursorPlayer->playing(), expected(shell().m_navigatorCursor));
}

TEST_F(Navigation, LearningModeRunsTheTestBeforeLeaving) {
    f.open();
    settings(true, false, true);
    bool finish = false;
    bool readyDuringTest = true;
    // Stands in for the test dialog: it notes whether the window was ready meanwhile and sets the
    // result the dialog would leave. The return value stays Rejected in both runs, so only
    // m_finished differs between them.
    f.ui.onModal = [&](QDialog* d) {
        readyDuringTest = View.ShellReady;
        if (d == testRunDialog)
            testRunDialog->m_finished = finish;
        return int(QDialog::Rejected);
    };

    moveTo(neighbourPosition(0));
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0], testRunDialog);
    EXPECT_FALSE(readyDuringTest);
    EXPECT_TRUE(View.ShellReady);
    EXPECT_EQ(testRunDialog->m_titleLabel->text(), QStringLiteral("Корень"));
    EXPECT_TRUE(cursorWentToMiddle());
    EXPECT_FALSE(shell().m_moveTimer->isActive()) << "an unfinished test keeps the view";

    // Pointing at the same place again asks again, and this time the finished test lets the slide
    // begin.
    finish = true;
    moveTo(neighbourPosition(0));
    EXPECT_EQ(f.ui.shown.size(), 2u);
    EXPECT_TRUE(shell().m_moveTimer->isActive());
}

TEST_F(Navigation, LearningModeWithoutQuestionsOnlyRecentresTheCursor) {
    f.open();
    settings(true, true, false);
    // A free place has nothing to move to, so the cursor is recentred and the second menu opens as
    // it does outside learning mode.
    moveTo(neighbourPosition(3)); // free
    EXPECT_TRUE(f.ui.shown.empty());
    EXPECT_TRUE(cursorWentToMiddle());
    EXPECT_EQ(View.MenuState, PlaceMenuShown);

    // Returning to the centre closes the menu. The recorded moves are then cleared, so that the
    // next check concerns the occupied place alone.
    moveTo({640, 480});
    f.ui.cursorMoves.clear();
    moveTo(neighbourPosition(0));
    EXPECT_TRUE(f.ui.shown.empty());
    EXPECT_TRUE(cursorWentToMiddle());
    ticks(7);
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
}

TEST_F(Navigation, RightClickOnTheCentreShapeOpensTheFirstMenu) {
    f.open();
    const QImage& mask = shell().NavigatorMask;
    // A corner of the shape's rectangle is dark: no menu there.
    const QPointF corner(640 - mask.width() / 2.0 + 2, 480 - mask.height() / 2.0 + 2);
    // Makes sure the mask really is dark there; otherwise the click would test something else.
    ASSERT_FALSE(HitCentre(mask, corner.x(), corner.y()));
    const QPoint c = pixel(corner);
    shell().onMouseDown(Qt::RightButton, c.x(), c.y());
    EXPECT_EQ(View.MenuState, NoMenu);

    const QPoint centre = pixel({640, 480});
    shell().onMouseDown(Qt::RightButton, centre.x(), centre.y());
    EXPECT_EQ(View.MenuState, ObjectMenuShown);
    EXPECT_TRUE(View.ShellReady);
    // A second right click on the centre must neither close the menu nor change its state.
    shell().onMouseDown(Qt::RightButton, centre.x(), centre.y());
    EXPECT_EQ(View.MenuState, ObjectMenuShown);
    // While the first menu is shown, pointing at a place neither moves nor opens menu 2.
    moveTo(neighbourPosition(0));
    EXPECT_FALSE(shell().m_moveTimer->isActive());
    EXPECT_EQ(View.MenuState, ObjectMenuShown);
}

TEST_F(Navigation, MalformedAndDanglingLinksAreFreePlaces) {
    // Three kinds of unusable link: text that is no ID, an ID without a row, and an empty value.
    // Columns count from 1 and directions from 0, so columns 2 to 4 are directions 1 to 3 in the
    // loop below. They are written before the window opens and reads them.
    f.profile().setField(QStringLiteral("1"), connectColumn(2), QStringLiteral("abc"));
    f.profile().setField(QStringLiteral("1"), connectColumn(3), QStringLiteral("999"));
    f.profile().setField(QStringLiteral("1"), connectColumn(4), QString());
    f.open();
    for (int i = 1; i <= 3; ++i) {
        moveTo(neighbourPosition(i));
        EXPECT_EQ(View.MenuState, PlaceMenuShown) << i;
        EXPECT_EQ(shell().m_placeMenu->Direction, i);
        EXPECT_FALSE(shell().m_moveTimer->isActive()) << i;
        // Closes the menu between passes, so that each place has to open it anew.
        moveTo({640, 480});
        EXPECT_EQ(View.MenuState, NoMenu);
    }
}

TEST_F(Navigation, TargetThatVanishedDuringTheAnimationLeavesTheOldViewAtRest) {
    f.open();
    moveTo(neighbourPosition(0));
    // Removed after the slide has begun, when the target has already been accepted; the row in the
    // profile stays.
    QDir(objectFolder(QStringLiteral("11"))).removeRecursively();
    // The seventh step finds no folder to load, so it must stop the timer, keep the old centre and
    // replace the last frame with the view at rest.
    ticks(7);
    EXPECT_FALSE(shell().m_moveTimer->isActive());
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
    EXPECT_EQ(shell().Canvas(), atRest());
}

} // namespace
