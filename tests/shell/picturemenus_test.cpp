/*
 * Checks the picture menus in two stages: first the arithmetic that places a menu and its buttons
 * on the screen, then the menus themselves, working with pictures written into a temporary program
 * folder. The menus are used in a fixed order: Load reads the pictures, Show draws the menu around
 * a centre point, and Hover, given the same centre and scale, lights the button under the mouse
 * and sets Command. The button mask decides which pixels of a button react. The pictures have
 * plain, widely different colours, so one pixel is enough to tell what was drawn.
 */
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/menugeometry.h"
#include "shell/picturemenus.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// ---- Geometry ---------------------------------------------------------------------------

struct MenuRectCase {
    const char* name;
    // cx and cy are the middle of the menu on the screen, already in screen pixels; only the
    // mask's size is scaled.
    int cx, cy, maskW, maskH;
    double sx, sy;
    QRect expected; // left, top, width, height
};

void PrintTo(const MenuRectCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuRectTest : public ::testing::TestWithParam<MenuRectCase> {};

TEST_P(MenuRectTest, EdgesRoundedHalfToEven) {
    const MenuRectCase& c = GetParam();
    // Each edge is rounded by itself and the size is the difference, so it can deviate from the
    // scaled size. In WideScreen the height is 524 * 1.125 = 589.5, but the rounded edges 245 and
    // 835 make it 590.
    EXPECT_EQ(menuRect(c.cx, c.cy, QSize(c.maskW, c.maskH), c.sx, c.sy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRectTest,
    ::testing::Values(
        MenuRectCase{"DesignSize", 640, 480, 700, 524, 1, 1, QRect(290, 218, 700, 524)},
        // 245.25 -> 245 and 834.75 -> 835
        MenuRectCase{"WideScreen", 960, 540, 700, 524, 1.5, 1.125, QRect(435, 245, 1050, 590)},
        // 289.5 -> 290 and 990.5 -> 990: both halves go to the even neighbour
        MenuRectCase{"OddWidthLeftHalf", 640, 480, 701, 524, 1, 1, QRect(290, 218, 700, 524)},
        // 290.5 -> 290 and 991.5 -> 992
        MenuRectCase{"OddWidthRightHalf", 641, 480, 701, 524, 1, 1, QRect(290, 218, 702, 524)},
        MenuRectCase{"SecondMenu", 1067, 480, 210, 150, 1, 1, QRect(962, 405, 210, 150)}),
    [](const auto& info) { return std::string(info.param.name); });

struct ButtonRectCase {
    const char* name;
    int cx, cy;
    // The unscaled size of the menu's picture; half of it leads from the centre to the corner the
    // position counts from.
    QSize background;
    // Unscaled offset of the button's top left corner inside the menu's picture.
    QPoint position;
    QSize mask;
    double sx, sy;
    QRect expected;
};

void PrintTo(const ButtonRectCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonRectTest : public ::testing::TestWithParam<ButtonRectCase> {};

TEST_P(ButtonRectTest, CornerAtPositionInsideMenuPicture) {
    const ButtonRectCase& c = GetParam();
    // The offset from the menu's centre is scaled and added to the centre. For Button0Wide, x is
    // 960 + (298 - 350) * 1.5 = 882 and y is 540 + (222 - 262) * 1.125 = 495.
    EXPECT_EQ(buttonRect(c.cx, c.cy, c.background, c.position, c.mask, c.sx, c.sy), c.expected);
}

const QSize Menu1Size(700, 524), Button1Size(100, 80);

// The last case tells the integer half from the exact one: 500 - 105 + 54 = 449, while 105.5 would
// give 448.5, which rounds to the even 448. The cases with halves do the same for rounding to even
// against rounding up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonRectTest,
    ::testing::Values(
        ButtonRectCase{"Button0Design",
                       640,
                       480,
                       Menu1Size,
                       {298, 222},
                       Button1Size,
                       1,
                       1,
                       QRect(588, 440, 100, 80)},
        ButtonRectCase{"Button0Wide",
                       960,
                       540,
                       Menu1Size,
                       {298, 222},
                       Button1Size,
                       1.5,
                       1.125,
                       QRect(882, 495, 150, 90)},
        // 493.875 -> 494, 583.875 -> 584
        ButtonRectCase{"Button4Wide",
                       960,
                       540,
                       Menu1Size,
                       {172, 221},
                       Button1Size,
                       1.5,
                       1.125,
                       QRect(693, 494, 150, 90)},
        // left 790.5 -> 790, right 940.5 -> 940, top 392.625 -> 393, bottom 482.625 -> 483
        ButtonRectCase{"Button5WideHalves",
                       960,
                       540,
                       Menu1Size,
                       {237, 131},
                       Button1Size,
                       1.5,
                       1.125,
                       QRect(790, 393, 150, 90)},
        // an odd background: its half is the integer half (105, 75 of 211 x 151)
        ButtonRectCase{"OddBackgroundIntegerHalf",
                       500,
                       400,
                       QSize(211, 151),
                       {54, 80},
                       QSize(38, 38),
                       1,
                       1,
                       QRect(449, 405, 38, 38)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pictures written for the test ---------------------------------------------------------

QImage solid(int w, int h, QColor c) {
    return solidPicture(w, h, c);
}

// Dark columns 0..47, light from 48 on, and a red band from row 64 (dark in red only): the
// edges lie on JPEG block boundaries, so they survive the encoding exactly.
QImage halfMask(int w, int h) {
    // w must be at least 48, the width of the dark part. 48 and 64 are multiples of 16 as well as
    // of 8, so the edges also fit the larger blocks that JPEG uses when it stores colour at half
    // resolution.
    QImage img = solid(w, h, Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 48; ++x)
            img.setPixel(x, y, y < 64 ? qRgb(0, 0, 0) : qRgb(255, 0, 0));
    return img;
}

void put(const QString& folder, const QString& name, const QImage& img) {
    writeJpeg(img, folder, joinPath(folder, name), 95);
}

// JPEG is lossy, so each channel may be off by up to 23. The colours compared here differ by far
// more: the two backgrounds by 160 in red, the two button colours by 200 in green and in blue.
bool near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 24 && std::abs(qGreen(a) - b.green()) < 24 &&
           std::abs(qBlue(a) - b.blue()) < 24;
}

const QColor NormalColour(0, 0, 200), LitColour(0, 200, 0);
const QColor PlainBackground(40, 40, 160), MarkedBackground(200, 40, 40);

// Screen point over pixel (col, row) of button b's mask, first menu at scale 1.
QPoint over(int b, int col, int row) {
    // Where the seven buttons lie in the menu's picture, in the order of their index.
    static const QPoint pos[7] = {{298, 222}, {428, 222}, {365, 312}, {231, 310},
                                  {172, 221}, {237, 131}, {362, 132}};
    // Works only for a menu shown around (640, 480), as 350 and 262 are half of its 700 x 524.
    // over(2, 20, 40) is (640 - 350 + 365 + 20, 480 - 262 + 312 + 40) = (675, 570).
    return QPoint(640 - 350 + pos[b].x() + col, 480 - 262 + pos[b].y() + row);
}

// Gives every test its own copy of the program's folder, so pictures can be replaced and deleted
// freely.
class PicMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu1 = joinPath(program.data(), QStringLiteral("Menu1"));
        menu2 = joinPath(program.data(), QStringLiteral("Menu2"));
        // Only the test's own pictures: every button falls back to the default pair.
        const QStringList own = QDir(menu1).entryList({QStringLiteral("mnubt??[bw].jpg")});
        // The pattern takes exactly two characters before the b or w, so the pictures of single
        // buttons go, while the mask and the back and default pairs stay.
        for (const QString& name : own)
            QFile::remove(joinPath(menu1, name));
        // The first background is for an ordinary centre, the second for a marked one; their
        // colours let a test tell which was drawn.
        put(menu1, QStringLiteral("MenuFon1.jpg"), solid(700, 524, PlainBackground));
        put(menu1, QStringLiteral("MenuFon2.jpg"), solid(700, 524, MarkedBackground));
        // Black all over, so the background appears on the whole rectangle and can be checked
        // close to its corners.
        put(menu1, QStringLiteral("MenuMask.jpg"), solid(700, 524, Qt::black));
        put(menu1, QStringLiteral("mnubtMask.jpg"), halfMask(100, 80));
        // Button pictures larger than the mask: the mouse can be inside the picture and
        // outside the mask.
        for (const char* stem : {"mnubtback", "mnubtdefault"}) {
            // The ending b stands for the normal picture and w for the lit one.
            put(menu1, QString::fromLatin1(stem) + QStringLiteral("b.jpg"),
                solid(120, 100, NormalColour));
            put(menu1, QString::fromLatin1(stem) + QStringLiteral("w.jpg"),
                solid(120, 100, LitColour));
        }
        // Of the second menu only the mask is replaced; its other pictures are those already in
        // the folder. Being black everywhere, it makes the middle of each button react.
        put(menu2, QStringLiteral("ButtonMask.jpg"), solid(38, 38, Qt::black));
    }

    TempProgramFolder program;
    QString menu1, menu2;
    // Twice 640 x 480, so that a menu shown around (640, 480) sits in the middle with free space
    // on all sides.
    QImage canvas = solid(1280, 960, Qt::black);
};

struct HoverCase {
    const char* name;
    QPoint mouse;
    int command;
};

void PrintTo(const HoverCase& c, std::ostream* os) {
    *os << c.name;
}

class PicMenuHoverTest : public PicMenuTest, public ::testing::WithParamInterface<HoverCase> {};

// Command is the button's index plus 1 on page 0, and 0 when nothing is lit. Show must come before
// Hover and use the same centre and scale, or the mouse would be compared with buttons that are
// drawn elsewhere.
TEST_P(PicMenuHoverTest, LightsOnlyOverDarkMaskPixels) {
    ObjectMenu menu;
    menu.Load(program.data());
    menu.Show(640, 480, 1, 1, canvas);
    const HoverCase& c = GetParam();
    menu.Hover(640, 480, c.mouse.x(), c.mouse.y(), 1, 1, canvas);
    EXPECT_EQ(menu.Command, c.command);
    // Only a lit button has a known colour under the mouse, so the pixel is checked for those
    // cases alone.
    if (c.command != 0) {
        EXPECT_TRUE(near(canvas.pixel(c.mouse), LitColour));
    }
}

// The points go through the mask of halfMask: column 20 is dark, column 80 light, row 72 in the
// red band, which is not dark because its red channel is high. Column 110 is past the 100 columns
// of the mask but still inside the 120 of the picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicMenuHoverTest,
    ::testing::Values(HoverCase{"DarkPixelOfButton2", over(2, 20, 40), 3},
                      HoverCase{"DarkPixelOfBackButton", over(0, 10, 10), 1},
                      HoverCase{"LightPixelInsideRectangle", over(2, 80, 40), 0},
                      HoverCase{"RedPixelInsideRectangle", over(2, 20, 72), 0},
                      // the inside test is strict: the picture's left edge is outside
                      HoverCase{"LeftEdge", over(2, 0, 40), 0},
                      // inside the larger picture but beyond the mask: nothing to read
                      HoverCase{"BeyondMask", over(2, 110, 40), 0},
                      HoverCase{"BesideAllButtons", QPoint(300, 230), 0},
                      HoverCase{"FarOutside", QPoint(5, 5), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows a screen point back to a mask pixel. The distance from the centre is divided by the
// scale and rounded, then the button's offset from the centre is taken off. Button 2 lies 365 -
// 350 = 15 to the right and 312 - 262 = 50 down, so 62 - 15 = 47 and 63 - 15 = 48, while the row
// is 90 - 50 = 40.
TEST_F(PicMenuTest, HoverAtWideScreenScaleReadsTheRoundedMaskPixel) {
    QImage wide = solid(1920, 1080, Qt::black);
    ObjectMenu menu;
    menu.Load(program.data());
    menu.Show(960, 540, 1.5, 1.125, wide);
    // Button 2, row 40 ((641 - 540) / 1.125 = 89.8 -> 90). Column: 93 / 1.5 = 62 gives mask
    // column 47, the last dark one; 94 / 1.5 = 62.67 rounds to 63, column 48, light.
    menu.Hover(960, 540, 1053, 641, 1.5, 1.125, wide);
    EXPECT_EQ(menu.Command, 3);
    menu.Hover(960, 540, 1054, 641, 1.5, 1.125, wide);
    EXPECT_EQ(menu.Command, 0);
}

// Show is called twice on purpose: the first time after a page was set by hand, the second with a
// button lit as well, so that both leftovers must be cleared.
TEST_F(PicMenuTest, ShowStartsAtPageZeroWithNothingLit) {
    ObjectMenu menu;
    menu.Load(program.data());
    menu.Page = 3;
    menu.Show(640, 480, 1, 1, canvas);
    const QPoint p = over(2, 20, 40);
    menu.Hover(640, 480, p.x(), p.y(), 1, 1, canvas);
    // Already depends on the reset of the page: 3 is the command of this button on page 0. It is
    // an ASSERT because the rest means nothing unless a button was lit.
    ASSERT_EQ(menu.Command, 3);
    menu.Page = 2;
    menu.Show(640, 480, 1, 1, canvas);
    EXPECT_EQ(menu.Page, 0);
    EXPECT_EQ(menu.Command, 0);
    // The command alone could be reset while the old picture stayed, so the pixel must also be
    // back in the normal colour.
    EXPECT_TRUE(near(canvas.pixel(p), NormalColour));
}

TEST_F(PicMenuTest, SecondMenuButtonsReportTheirCommand) {
    PlaceMenu menu;
    menu.Load(program.data());
    const int cx = 1067, cy = 480;
    menu.Show(cx, cy, 1, 1, canvas);
    const QPoint pos[3] = {{86, 35}, {54, 80}, {121, 79}};
    for (int n = 0; n < 3; ++n) {
        // 105 and 75 are half of the 210 x 150 menu, and 19 is half of the 38 x 38 mask, so the
        // mouse is on the middle of each button. For button 0 that is (1067, 459).
        const QPoint mouse(cx - 105 + pos[n].x() + 19, cy - 75 + pos[n].y() + 19);
        menu.Hover(cx, cy, mouse.x(), mouse.y(), 1, 1, canvas);
        EXPECT_EQ(menu.Command, n + 1) << "button " << n;
    }
    // Five pixels in from the menu's corner: inside the menu, beside its buttons. The last button
    // is still lit at this point and has to go out.
    menu.Hover(cx, cy, cx - 100, cy - 70, 1, 1, canvas);
    EXPECT_EQ(menu.Command, 0);
}

// The marked background depends on two values of the program's state, the centre and the marked
// object, and appears only when they are the same.
struct BackgroundCase {
    const char* name;
    const char* centre;
    const char* marked;
    bool markedBackground;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << c.name;
}

class PicMenuBackgroundTest : public PicMenuTest,
                              public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(PicMenuBackgroundTest, MarkedCentreShowsTheMarkedBackground) {
    const BackgroundCase& c = GetParam();
    // The state is shared by the whole program and read when the menu is drawn, so it must be set
    // before Show.
    State.CurrentObjectID = QString::fromLatin1(c.centre);
    State.MarkedObjectID = QString::fromLatin1(c.marked);
    ObjectMenu menu;
    menu.Load(program.data());
    menu.Show(640, 480, 1, 1, canvas);
    const QColor expected = c.markedBackground ? MarkedBackground : PlainBackground;
    // The rectangle runs from (290, 218) to (989, 741). The first two points lie a few pixels
    // inside opposite corners and the third near the top edge, all clear of the buttons.
    for (const QPoint p : {QPoint(295, 223), QPoint(985, 737), QPoint(640, 230)})
        EXPECT_TRUE(near(canvas.pixel(p), expected)) << p.x() << "," << p.y();
    // just outside the menu rectangle the picture is untouched
    EXPECT_EQ(canvas.pixel(289, 480), qRgb(0, 0, 0));
    // Row 742 is the first below the menu, 218 + 524, as column 289 above is the last one to its
    // left.
    EXPECT_EQ(canvas.pixel(640, 742), qRgb(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, PicMenuBackgroundTest,
                         ::testing::Values(BackgroundCase{"CentreMarked", "12", "12", true},
                                           BackgroundCase{"OtherMarked", "12", "1", false},
                                           BackgroundCase{"NothingMarked", "12", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Loading ---------------------------------------------------------------------------------

struct DefaultCase {
    const char* name;
    bool normal, lit; // which of mnubt12b.jpg / mnubt12w.jpg exist
    bool own;         // the button uses its own pair
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << c.name;
}

class PicMenuDefaultTest : public PicMenuTest, public ::testing::WithParamInterface<DefaultCase> {};

// A button uses its own pictures only if both files are there. With just one, the normal and the
// lit picture both come from the default pair, so the two never mix.
TEST_P(PicMenuDefaultTest, OwnPicturesOnlyAsAPair) {
    const DefaultCase& c = GetParam();
    const QImage ownB = solid(100, 80, Qt::yellow), ownW = solid(100, 80, Qt::magenta);
    // Written after SetUp has removed the files of single buttons and before Load looks for them.
    if (c.normal)
        put(menu1, QStringLiteral("mnubt12b.jpg"), ownB);
    if (c.lit)
        put(menu1, QStringLiteral("mnubt12w.jpg"), ownW);
    ObjectMenu menu;
    menu.Load(program.data());
    // The digits in the file name are the page and the button: mnubt12 is button 2 of page 1.
    const MenuButton& b = menu.Buttons[1][2];
    const QString stem = c.own ? QStringLiteral("mnubt12") : QStringLiteral("mnubtdefault");
    // The expected picture is read back from the file and not taken from the one that was written.
    // Both sides have then gone through the same JPEG loss and can be compared exactly.
    EXPECT_EQ(b.Normal, readJpeg(joinPath(menu1, stem + QStringLiteral("b.jpg"))));
    EXPECT_EQ(b.Lit, readJpeg(joinPath(menu1, stem + QStringLiteral("w.jpg"))));
    // neighbours on the same page and the same button on other pages keep the default
    const QImage def = readJpeg(joinPath(menu1, QStringLiteral("mnubtdefaultb.jpg")));
    EXPECT_EQ(menu.Buttons[1][3].Normal, def);
    EXPECT_EQ(menu.Buttons[2][2].Normal, def);
}

INSTANTIATE_TEST_SUITE_P(Cases, PicMenuDefaultTest,
                         ::testing::Values(DefaultCase{"OnlyNormal", true, false, false},
                                           DefaultCase{"OnlyLit", false, true, false},
                                           DefaultCase{"Both", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    const char* file;
    // Tells which of the two menus the missing file belongs to, and so which Load has to fail.
    bool firstMenu;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class PicMenuMissingTest : public PicMenuTest, public ::testing::WithParamInterface<MissingCase> {};

// Both menus are loaded once while everything is there. The second Load then meets a missing file
// and must throw without having touched what the menu holds, so a failed reload leaves it usable.
TEST_P(PicMenuMissingTest, MissingPictureFailsTheLoadAndKeepsTheMenu) {
    const MissingCase& c = GetParam();
    ObjectMenu first;
    PlaceMenu second;
    first.Load(program.data());
    second.Load(program.data());
    // If a name in the table were wrong, nothing would be missing and the failure would point at
    // Load; stopping here names the real cause.
    ASSERT_TRUE(QFile::remove(joinPath(program.data(), QString::fromLatin1(c.file))));
    if (c.firstMenu) {
        EXPECT_THROW(first.Load(program.data()), Error);
        EXPECT_FALSE(first.Background.isNull());
        // The last button of the last page, next to the background above: both ends of what Load
        // fills are looked at.
        EXPECT_FALSE(first.Buttons[3][6].Lit.isNull());
    } else {
        EXPECT_THROW(second.Load(program.data()), Error);
        EXPECT_FALSE(second.Buttons[2].Lit.isNull());
    }
}

// The default pair counts as required here because SetUp has removed the buttons' own files, so
// the buttons depend on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicMenuMissingTest,
    ::testing::Values(MissingCase{"MarkedBackground", "Menu1/MenuFon2.jpg", true},
                      MissingCase{"BackButtonLit", "Menu1/mnubtbackw.jpg", true},
                      MissingCase{"DefaultLit", "Menu1/mnubtdefaultw.jpg", true},
                      MissingCase{"SecondMenuButtonLit", "Menu2/button2w.jpg", false},
                      MissingCase{"SecondMenuMask", "Menu2/ButtonMask.jpg", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Before any Load the pictures are null. Show and Hover must cope with that, neither drawing nor
// setting a command, even with the mouse exactly on the menu's centre.
TEST_F(PicMenuTest, NothingLoadedDrawsNothingAndLightsNothing) {
    ObjectMenu first;
    PlaceMenu second;
    // A QImage shares its pixels until one side writes, so this keeps the old contents even if a
    // menu drew on the canvas.
    const QImage before = canvas;
    first.Show(640, 480, 1, 1, canvas);
    first.Hover(640, 480, 640, 480, 1, 1, canvas);
    second.Show(640, 480, 1, 1, canvas);
    second.Hover(640, 480, 640, 480, 1, 1, canvas);
    EXPECT_EQ(first.Command, 0);
    EXPECT_EQ(second.Command, 0);
    EXPECT_EQ(canvas, before);
}

} // namespace
