/*
 * Checks that the navigator's canvas, the window's own picture and a separately drawn reference
 * agree after every kind of change, and that no more is painted than needed. A test draws into the
 * canvas, lets paint() carry the changes to the window, then compares the images and looks at
 * LastPainted. The tests build on the sharing of memory between the canvas and the window, which
 * resizing or replacing the window's picture interrupts until the next paint. The last group
 * checks, on regions alone, how changed areas are merged into rectangles for flushing.
 */
#include "shell/navigatorcanvas.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace orv;

namespace {

// Callers give only red, green and blue. The top byte is set because Format_RGB32 expects 0xff
// there, and the images are later compared with others in that format.
QImage solid(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour | 0xff000000);
    return img;
}

// The rectangles of a QRegion do not overlap, so their sum is the exact area.
double area(const QRegion& region) {
    double a = 0;
    for (const QRect& r : region)
        a += double(r.width()) * r.height();
    return a;
}

// The navigator's picture on its own, shown on the offscreen screen.
class NavigatorPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second index goes by size, from 3 for the largest frame to 0 for the smallest. Each
        // has a colour of its own, so a wrong frame shows up in a comparison.
        pictures.FrameImages[0][3] = solid(200, 150, 0x2a4c8e);
        pictures.FrameImages[0][2] = solid(60, 50, 0x208040);
        pictures.FrameImages[0][1] = solid(20, 16, 0x802040);
        pictures.FrameImages[0][0] = solid(8, 6, 0x404040);
        root = std::make_unique<PSphere>();
        root->Neighbours[0] = std::make_unique<PSphere>();
        picture.resize(640, 480);
        // The canvas is given its size explicitly before the window is shown, so a test can draw
        // at once on the full 640 x 480.
        picture.resizeCanvas(picture.size());
        picture.show();
        // Lets the events of the first showing run out, so that what LastPainted holds later comes
        // from the test's own drawing.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // What the event loop does next with the parts asked to be painted.
    void paint() {
        // ShowChanges only asks for painting. Sending the posted update requests carries it out
        // before paint() returns, so a test can look at the window on the next line.
        picture.ShowChanges();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    // The cast relies on the window being painted in software, where the backing store's paint
    // device is a QImage. Fetch it anew each time: after a resize the window may have another
    // picture.
    const QImage& window() { return *static_cast<QImage*>(picture.backingStore()->paintDevice()); }
    QImage screen() { return window().copy(picture.rect()); }
    // The view drawn on a canvas of its own.
    QImage expected(double scale) {
        // Starts from black with no kept pictures, so anything an earlier view or menu left on the
        // real canvas shows up as a difference.
        QImage img = solid(640, 480, 0);
        KeptPictures nothingKept;
        orv::DrawAtRest(img, nothingKept, pictures, scale, scale, root.get());
        return img;
    }
    NavigatorPictures pictures;
    KeptPictures keptPictures; // the canvas's, as its window keeps them
    std::unique_ptr<PSphere> root;
    // Declared last and so destroyed first, while the pictures and the tree it has drawn from
    // still exist.
    NavigatorCanvas picture;
};

// One sequence on one canvas; each part starts from what the part before left on the screen.
TEST_F(NavigatorPictureTest, TheScreenShowsTheCanvasAndIsPaintedOnlyWhereItChanged) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    EXPECT_EQ(screen(), picture.Canvas) << "the first figure";

    root->Name = QStringLiteral("Корень"); // another view over the figure
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    // Emptied so that the checks below see only the next paint.
    picture.LastPainted = QRegion();
    paint();
    EXPECT_FALSE(picture.LastPainted.isEmpty());
    EXPECT_LT(area(picture.LastPainted), 0.5 * 640 * 480);
    EXPECT_FALSE(picture.LastPainted.intersects(QRect(0, 0, 100, 100))) << "a corner";
    EXPECT_EQ(screen(), picture.Canvas);

    // A menu drawn over the figure is painted on top, and gone with the next figure.
    const QRect menu(20, 20, 40, 30);
    // The callback returns the rectangle it has drawn on, and that is how the canvas learns what
    // to paint. The menu covers 1200 pixels, and the limit of four times that leaves room for
    // rounding to larger rectangles.
    picture.DrawOther([&](QImage& canvas) {
        QPainter(&canvas).fillRect(menu, Qt::white);
        return menu;
    });
    paint();
    EXPECT_TRUE(picture.LastPainted.contains(menu));
    EXPECT_LT(area(picture.LastPainted), 4.0 * menu.width() * menu.height());
    EXPECT_EQ(screen(), picture.Canvas);
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    // The point lies inside the menu but away from the figure, so it must be black again:
    // redrawing the view also clears what lay beside it.
    EXPECT_EQ(screen().pixel(30, 30), 0xff000000u);
    EXPECT_EQ(screen(), picture.Canvas);

    // Written to from elsewhere: the whole picture is painted.
    picture.Canvas.fill(Qt::gray);
    paint();
    EXPECT_EQ(picture.LastPainted, QRegion(picture.rect()));
    EXPECT_EQ(screen(), picture.Canvas);
}

// A view at rest drawn from the inputs of the one the canvas holds, with nothing drawn over
// it since, is not drawn again; any change of them, or any drawing in between, draws it anew.
struct RestChange {
    // Also becomes the last part of the test's name, where GoogleTest accepts no spaces or
    // punctuation.
    const char* name;
    bool drawnAnew;
    // Receives everything a view is drawn from. The scale comes by reference, so changing it
    // affects both the second drawing and the reference it is compared with.
    std::function<void(NavigatorCanvas&, NavigatorPictures&, KeptPictures&, PSphere&, double&)>
        change;
};

// GoogleTest looks for this function when it prints a parameter; it gives the name in place of the
// raw bytes.
void PrintTo(const RestChange& change, std::ostream* out) {
    *out << change.name;
}

class RestRedrawTest : public NavigatorPictureTest,
                       public ::testing::WithParamInterface<RestChange> {};

TEST_P(RestRedrawTest, TheSameViewIsDrawnAgainOnlyWhenSomethingChanged) {
    // The neighbour gets a picture and a name first, so that the changes in the table have
    // something to replace.
    root->Neighbours[0]->Pictogram = solid(30, 20, 0xc08030);
    root->Neighbours[0]->Name = QStringLiteral("Сосед");
    double scale = 0.5;
    picture.DrawAtRest(keptPictures, pictures, scale, scale, root.get());
    paint();
    GetParam().change(picture, pictures, keptPictures, *root, scale);
    picture.LastPainted = QRegion();
    picture.DrawAtRest(keptPictures, pictures, scale, scale, root.get());
    paint();
    // Offscreen every change is painted uncompared: a view drawn again paints its figure.
    EXPECT_EQ(!picture.LastPainted.isEmpty(), GetParam().drawnAnew);
    // Holds for rows of both kinds: skipping the drawing is right only if the canvas already shows
    // exactly this view.
    EXPECT_EQ(picture.Canvas, expected(scale)) << "the canvas shows the view, whatever came before";
    EXPECT_EQ(screen(), picture.Canvas);
}

// Only the first two rows expect no new drawing. The rest change an input, forget the kept
// pictures or touch the canvas in between.
const RestChange restChanges[] = {
    {"NothingChanged", false, [](auto&, auto&, auto&, auto&, auto&) {}},
    {"ATreeBuiltAgainAlike", false,
     [](auto&, auto&, auto&, PSphere& root, auto&) {
         // The new object has another address but equal contents, so the comparison of views must
         // go by contents and not by pointers.
         auto again = std::make_unique<PSphere>();
         again->Pictogram = root.Neighbours[0]->Pictogram;
         again->Name = root.Neighbours[0]->Name;
         root.Neighbours[0] = std::move(again);
     }},
    {"AName", true,
     [](auto&, auto&, auto&, PSphere& root, auto&) {
         root.Neighbours[0]->Name = QStringLiteral("Другой");
     }},
    {"TheMarkedObject", true,
     [](auto&, NavigatorPictures& pictures, auto&, PSphere& root, auto&) {
         pictures.FrameImages[1][2] = solid(60, 50, 0xa02020);
         root.Neighbours[0]->Marked = true;
     }},
    {"APictogramRepainted", true,
     [](auto&, auto&, auto&, PSphere& root, auto&) {
         // Painted in place: the object, the size and the format stay the same and only the pixels
         // differ.
         root.Neighbours[0]->Pictogram.fill(0x3080c0);
     }},
    {"ANeighbourAdded", true,
     [](auto&, auto&, auto&, PSphere& root, auto&) {
         root.Neighbours[3] = std::make_unique<PSphere>();
     }},
    {"TheScale", true, [](auto&, auto&, auto&, auto&, double& scale) { scale = 0.45; }},
    {"NamesOverPictograms", true,
     [](auto&, NavigatorPictures& pictures, auto&, auto&, auto&) {
         pictures.NamesOverPictograms = true;
     }},
    {"AFrameOfTheNavigator", true,
     [](auto&, NavigatorPictures& pictures, auto&, auto&, auto&) {
         pictures.FrameImages[0][3].fill(0x603010);
     }},
    {"TheKeptPicturesForgotten", true,
     [](auto&, NavigatorPictures& pictures, KeptPictures& kept, auto&, auto&) {
         // Here every input of the view is unchanged, and still the view has to be drawn anew.
         kept.forgetViews(pictures);
     }},
    {"AMenuDrawnOver", true,
     [](NavigatorCanvas& canvas, auto&, auto&, auto&, auto&) {
         canvas.DrawOther([](QImage& c) {
             QPainter(&c).fillRect(QRect(300, 220, 40, 40), Qt::white);
             return QRect(300, 220, 40, 40);
         });
     }},
    {"DrawnOverByHand", true,
     [](NavigatorCanvas& canvas, auto&, auto&, auto&, auto&) {
         // Unlike DrawOther, drawable() is told no rectangle, so the canvas cannot know what was
         // touched.
         QPainter(&canvas.drawable()).fillRect(QRect(300, 220, 40, 40), Qt::white);
     }},
    {"WrittenFromElsewhere", true,
     [](NavigatorCanvas& canvas, auto&, auto&, auto&, auto&) { canvas.Canvas.fill(Qt::gray); }},
    {"AMoveFrame", true,
     [](NavigatorCanvas& canvas, NavigatorPictures& pictures, KeptPictures& kept, PSphere& root,
        auto&) { canvas.DrawMoveFrame(kept, pictures, 0.5, 0.5, 3, 3, &root); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, RestRedrawTest, ::testing::ValuesIn(restChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The view drawn again under the picture menus that covered it once it was shown changes
// only what they covered, without reading the canvas back.
TEST_F(NavigatorPictureTest, TheViewDrawnAgainAfterMenusPaintsOnlyWhatTheyCovered) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    // The first rectangle lies over the figure in the middle, the second in the empty corner, so
    // both kinds of ground have to be restored.
    const QRect first(300, 220, 40, 40), second(20, 20, 40, 30);
    const auto menu = [&](const QRect& rect) {
        picture.DrawOther([&](QImage& canvas) {
            QPainter(&canvas).fillRect(rect, Qt::white);
            return rect;
        });
    };
    menu(first);
    paint();
    menu(second); // drawn and covered again before it was shown
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    picture.LastPainted = QRegion();
    paint();
    EXPECT_TRUE(picture.LastPainted.contains(first));
    // The bound is the two menus widened to the flush rectangles, so repainting the whole figure
    // would fail.
    EXPECT_LE(area(picture.LastPainted), area(inFlushBands(QRegion(first) + second)));
    EXPECT_EQ(picture.Canvas, expected(0.5));

    // A menu drawn over the view redrawn but not yet shown is shown with it.
    menu(first);
    // Nothing has been shown since the last paint, so the single paint below must carry both the
    // restored view and the second menu.
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    menu(second);
    picture.LastPainted = QRegion();
    paint();
    EXPECT_TRUE(picture.LastPainted.contains(first));
    EXPECT_TRUE(picture.LastPainted.contains(second));
    EXPECT_EQ(screen(), picture.Canvas);
}

// The canvas lives in the window's own picture: nothing is copied to the screen, and a
// window picture that is replaced never leaves the canvas in memory that is gone.
using WindowPictureTest = NavigatorPictureTest;

TEST_F(WindowPictureTest, AfterTheFirstPaintTheFigureIsDrawnStraightIntoTheWindow) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    // Equal addresses mean one block of memory and not just equal pixels. constBits is used
    // because bits would detach a shared image and so give another address.
    EXPECT_EQ(picture.Canvas.constBits(), window().constBits());

    picture.DrawAtRest(keptPictures, pictures, 0.4, 0.4, root.get());
    // Read before paint(): the pixels are already in the window's memory, and painting only has to
    // bring them to the screen.
    EXPECT_EQ(screen(), expected(0.4)) << "in the window before any paint";
    paint();
    EXPECT_FALSE(picture.LastPainted.isEmpty());
    EXPECT_EQ(screen(), expected(0.4));
    EXPECT_EQ(picture.Canvas, expected(0.4));
}

TEST_F(WindowPictureTest, ANewSizeKeepsThePictureAndSharesTheNewWindowPicture) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    picture.resize(700, 520);
    EXPECT_FALSE(picture.SharesWindowPicture());
    // The old pixels have to be copied out during the resize, because the memory they were in goes
    // with the window's old picture.
    EXPECT_EQ(picture.Canvas, expected(0.5)) << "taken along before the window's picture goes";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picture.SharesWindowPicture());
    // No view is drawn after the resize, so the old one must appear unchanged in the top left part
    // of the larger window.
    EXPECT_EQ(screen().copy(0, 0, 640, 480), expected(0.5));
}

TEST_F(WindowPictureTest, AWindowPictureReplacedBehindTheCanvasLeavesItBlack) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    // As a change of scale would: the window gets a new picture without a resize event.
    picture.backingStore()->resize(QSize(800, 600));
    picture.DrawAtRest(keptPictures, pictures, 0.4, 0.4, root.get());
    // Drawing must notice that the shared memory is gone before it writes, and go on in an image
    // of its own until the next paint shares again.
    EXPECT_FALSE(picture.SharesWindowPicture());
    EXPECT_EQ(picture.Canvas, expected(0.4)) << "drawn afresh on black";
    paint();
    EXPECT_TRUE(picture.SharesWindowPicture());
    EXPECT_EQ(screen(), expected(0.4));
}

// The changed part of the screen flushed in few rectangles, rows of bands.
struct FlushCase {
    const char* name;
    std::vector<QRect> changed;
    std::vector<QRect> flushed;
};

void PrintTo(const FlushCase& c, std::ostream* os) {
    *os << c.name;
}

class FlushBandsTest : public ::testing::TestWithParam<FlushCase> {};

TEST_P(FlushBandsTest, CoversTheChangesInTheRectanglesOfTheirBands) {
    QRegion changed;
    for (const QRect& r : GetParam().changed)
        changed += r;
    QRegion flushed;
    for (const QRect& r : GetParam().flushed)
        flushed += r;
    // Three things are asked of the result: it misses no change, covers exactly the expected area
    // and has the expected number of rectangles.
    const QRegion merged = inFlushBands(changed);
    EXPECT_TRUE((changed - merged).isEmpty()) << "every change is flushed";
    EXPECT_EQ(merged, flushed);
    // QRegion may join or split rectangles itself, so the count also makes sure that a case lists
    // them in their final form.
    EXPECT_EQ(merged.rectCount(), int(GetParam().flushed.size()));
}

const int Gap = FlushGap, Band = FlushBandRows;

// A distance of exactly Gap still joins two stretches, one pixel more keeps them apart. Within a
// band the joined rectangle spans from the first changed row to the last: rows 4 to 11 and 20 to
// 27 give top 4 and height 24. Bands below one another merge only if their stretches are equal in
// left edge and width and no row between them is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlushBandsTest,
    ::testing::Values(FlushCase{"OneRectangleStaysAsItIs", {{10, 10, 30, 30}}, {{10, 10, 30, 30}}},
                      FlushCase{"StretchesOfABandCloserThanTheGapJoin",
                                {{0, 0, 16, 8}, {16 + Gap, 8, 16, 8}},
                                {{0, 0, 32 + Gap, 16}}},
                      FlushCase{"StretchesFurtherApartStayApart",
                                {{0, 0, 16, 8}, {17 + Gap, 0, 16, 8}},
                                {{0, 0, 16, 8}, {17 + Gap, 0, 16, 8}}},
                      FlushCase{"ABandTakesTheRowsItsChangesMeet",
                                {{0, 4, 16, 8}, {40, 20, 16, 8}},
                                {{0, 4, 56, 24}}},
                      FlushCase{"TheSameStretchInTheBandsBelowMakesOneTallerRectangle",
                                {{0, 0, 16, 8}, {0, Band - 4, 16, 2 * Band}},
                                {{0, 0, 16, 3 * Band - 4}}},
                      FlushCase{"ANewStretchBelowStartsARowOfItsOwn",
                                {{0, 0, 16, Band}, {0, Band, 16 + Gap / 2, 8}},
                                {{0, 0, 16, Band}, {0, Band, 16 + Gap / 2, 8}}},
                      FlushCase{"AnUntouchedBandLeavesAHole",
                                {{0, 0, 16, 8}, {0, 2 * Band, 16, 8}},
                                {{0, 0, 16, 8}, {0, 2 * Band, 16, 8}}},
                      FlushCase{"NothingChangedFlushesNothing", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
