/*
 * Checks how a tree of spheres is drawn: by single pixels of solid-coloured pictures, by whole
 * images against a second drawing made with QPainter, and by a reused canvas against fresh ones.
 * The level falls from 3 at the centre to 0 at the rim, and six directions lead out of a sphere.
 * Helpers build the pictures and trees, the drawing functions fill a canvas, and the tests read it
 * back. A CanvasChanges has to follow one canvas from figure to figure, since it stands for what
 * was drawn there before. The read-only FullView is the one object that tests share; caches are
 * made anew in each test.
 */
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/fractal.h"
#include "shell/lettering.h"
#include "shell/navigation.h"
#include "shell/view.h"
#include "store/identifiers.h"
#include "tests/support/fixture.h"
#include "tests/support/painterdraw.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <random>

using namespace orv;

namespace {

// Solid pictures whose colours tell which picture, and which raster operation, made a pixel.
constexpr QRgb Frame3 = 0x2a4c8e, Frame2 = 0x208040, Frame1 = 0x802040, Frame0 = 0x404040;
// ORed with Frame3, MarkedFrame3 gives 0xea7c9e, which equals neither of the two, so a pixel of an
// overlap cannot be taken for a pixel of one frame alone.
constexpr QRgb MarkedFrame3 = 0xc03010, MarkedFrame = 0x00f0f0;
// Mask keeps the low four bits of each channel and Picto has bits in the high four alone. After
// the AND the XOR therefore meets no set bit, and both steps can be read off the result: Frame3
// gives 0x0a0c0e under the mask and 0x5a5c5e with the pictogram.
constexpr QRgb Mask = 0x0f0f0f, Picto = 0x505050;

// The colour constants carry no alpha, so it is set here for opaque pixels, and at() strips it
// again before comparing.
QImage solid(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour | 0xff000000);
    return img;
}

// Gives each level its own size, so that a rectangle taken from the wrong level shows up in the
// pixel tests. Level 0 gets no mask, as no pictogram is drawn there. Drawn with k = 2 at scale 1,
// a picture covers exactly its own width and height: 102 / 2 = 51 to either side of the centre.
NavigatorPictures pictures() {
    NavigatorPictures p;
    p.FrameImages[0][3] = solid(102, 88, Frame3);
    p.FrameImages[0][2] = solid(50, 40, Frame2);
    p.FrameImages[0][1] = solid(20, 16, Frame1);
    p.FrameImages[0][0] = solid(10, 8, Frame0);
    // The marked centre frame is larger: its rectangle still comes from the unmarked one.
    p.FrameImages[1][3] = solid(160, 120, MarkedFrame3);
    for (int l = 0; l <= 2; ++l)
        p.FrameImages[1][l] = solid(10, 10, MarkedFrame);
    p.MaskImages[3] = solid(80, 60, Mask);
    p.MaskImages[2] = solid(40, 30, Mask);
    p.MaskImages[1] = solid(16, 12, Mask);
    return p;
}

// The default size is the design size, at which both scales are 1 and design coordinates are
// pixels.
QImage blackCanvas(int w = 1280, int h = 960) {
    return solid(w, h, 0);
}

QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xffffff;
}

// The pictogram grows with the level it is meant for: 60 x 40 at level 3, 40 x 26 at level 2 and
// 20 x 13 at level 1, the divisions rounding down. Level 3 thus leaves a rim of the 80 x 60 mask
// visible, while at level 1 the pictogram covers its 16 x 12 mask.
std::unique_ptr<PSphere> sphere(bool withPictogram = false, int pictoLevel = 3) {
    auto s = std::make_unique<PSphere>();
    if (withPictogram)
        s->Pictogram = solid(20 * pictoLevel, 40 * pictoLevel / 3, Picto);
    return s;
}

struct PixelCase {
    const char* what;
    int x, y;
    QRgb expected;
};

// Uses EXPECT, not ASSERT, so one wrong pixel does not hide the rest; the text of the case names
// the place in the failure.
void expectPixels(const QImage& canvas, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases)
        EXPECT_EQ(at(canvas, c.x, c.y), c.expected)
            << c.what << " at (" << c.x << ", " << c.y << ")";
}

// Rounding halves away from zero would turn 0.5 into 1 and 2.5 into 3, where 0 and 2 are wanted.
// The values just beside a half, such as 2.4999 and 2.5001, make sure that only exact halves get
// the even treatment.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},      {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7, 7},    {-0.2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
}

// The three probes to the left of the centre step outwards through the nested rectangles: 605 is
// on the mask but left of the pictogram, 595 on the frame but left of the mask, 585 outside.
// Without a pictogram the mask must stay away too, so 605 keeps the full frame colour.
TEST(Fractal, PictogramGoesOverItsMaskAndOnlyWithAPictogram) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    QImage with = blackCanvas(), without = blackCanvas();
    auto a = sphere(true), b = sphere(false);
    DrawAtRest(with, keptPictures, p, 1, 1, a.get());
    DrawAtRest(without, keptPictures, p, 1, 1, b.get());
    // Frame 589..690, mask 600..679, pictogram 610..669 (k = 2: each at its own size).
    expectPixels(with, {{"pictogram XOR over mask AND frame", 640, 480, (Frame3 & Mask) ^ Picto},
                        {"mask only", 605, 480, Frame3 & Mask},
                        {"frame only", 595, 480, Frame3},
                        {"background", 585, 480, 0}});
    expectPixels(without, {{"frame untouched by a mask", 640, 480, Frame3},
                           {"frame untouched by a mask", 605, 480, Frame3}});
}

// The radius shrinks to a third with each level: 640 + 426.7 = 1066.7 for level 2, + 142.2 =
// 1208.9 for level 1, + 47.4 = 1256.3 for level 0. The way back from level 2 would lie at 1066.7 -
// 142.2 = 924.4, which is why x 924 has to stay black.
TEST(Fractal, FigureAtRestPlacesEveryLevelAndSkipsTheWayBack) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    auto root = sphere();
    root->Neighbours[0] = sphere();
    // A plain pointer into the tree: the unique_ptr in root owns the sphere, so l2 and l1 are good
    // for as long as root lives.
    PSphere* l2 = root->Neighbours[0].get();
    l2->Neighbours[0] = sphere(true, 1);
    PSphere* l1 = l2->Neighbours[0].get();
    l1->Neighbours[0] = sphere(true, 1); // level 0 never shows its pictogram
    l2->Neighbours[3] = sphere();        // the way back to the centre: never drawn
    root->Neighbours[1] = sphere();
    QImage canvas = blackCanvas();
    DrawAtRest(canvas, keptPictures, p, 1, 1, root.get());
    expectPixels(canvas, {{"level 2, direction 0", 1067, 480, Frame2},
                          {"level 1 with pictogram", 1209, 480, (Frame1 & Mask) ^ Picto},
                          {"level 0 shows its frame only", 1256, 480, Frame0},
                          {"level 2, direction 1", 853, 757, Frame2},
                          {"back direction of level 2 is skipped", 924, 480, 0},
                          {"the centre", 640, 480, Frame3}});
}

TEST(Fractal, MarkedCentreUsesTheMarkedFrameInTheUnmarkedRectangle) {
    KeptPictures keptPictures;
    NavigatorPictures p = pictures();
    auto root = sphere();
    root->Marked = true;
    QImage canvas = blackCanvas();
    DrawAtRest(canvas, keptPictures, p, 1, 1, root.get());
    expectPixels(canvas, {{"marked frame", 640, 480, MarkedFrame3},
                          {"left edge of the 102 x 88 rectangle", 589, 436, MarkedFrame3},
                          {"right edge", 690, 523, MarkedFrame3},
                          {"beyond the unmarked size", 691, 480, 0},
                          {"beyond the unmarked size", 640, 524, 0}});

    // A picture that is missing draws nothing.
    p.FrameImages[1][3] = QImage();
    // The canvas still holds the marked frame from the call before, so the black centre also shows
    // that this form of DrawAtRest clears what was there.
    DrawAtRest(canvas, keptPictures, p, 1, 1, root.get());
    EXPECT_EQ(at(canvas, 640, 480), 0u);
}

// The two frames span x 589..690 and 629..730, so 660 lies in both, 600 in the first alone and 720
// in the second alone. OR can only add bits, hence no channel of the overlap may be darker than in
// either frame, whichever is drawn first.
TEST(Fractal, OverlappingFramesCombineByOr) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    auto plain = sphere(), marked = sphere();
    marked->Marked = true;
    QImage canvas = blackCanvas();
    Fractal(canvas, keptPictures, p, 1, 1, 3, 6, 640, 480, 100, 100, 2, plain.get());
    Fractal(canvas, keptPictures, p, 1, 1, 3, 6, 680, 480, 100, 100, 2, marked.get());
    const QRgb overlap = at(canvas, 660, 480);
    EXPECT_EQ(overlap, Frame3 | MarkedFrame3);
    for (QRgb c : {Frame3, MarkedFrame3}) {
        EXPECT_GE(qRed(overlap), qRed(c));
        EXPECT_GE(qGreen(overlap), qGreen(c));
        EXPECT_GE(qBlue(overlap), qBlue(c));
    }
    EXPECT_EQ(at(canvas, 600, 480), Frame3);
    EXPECT_EQ(at(canvas, 720, 480), MarkedFrame3);
}

// 1920 x 1080: ScaleX 1.5, ScaleY 1.125. The centre frame spans design 589..691 x 436..524,
// which is 883.5..1036.5 x 490.5..589.5 in pixels: every edge a half, rounded to even.
TEST(Fractal, WideScreenStretchesTheFigureWithEdgesRoundedHalfToEven) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    auto root = sphere();
    root->Neighbours[0] = sphere();
    root->Neighbours[3] = sphere();
    root->Neighbours[1] = sphere();
    QImage canvas = blackCanvas(1920, 1080);
    DrawAtRest(canvas, keptPictures, p, 1920 / 1280.0, 1080 / 960.0, root.get());
    // The neighbours are placed in design coordinates first and scaled afterwards: direction 0 at
    // 1066.7 * 1.5 = 1600, direction 3 at 213.3 * 1.5 = 320, direction 1 at 853.3 * 1.5 = 1280 and
    // 757.1 * 1.125 = 851.8.
    expectPixels(canvas, {{"left edge 883.5 -> 884", 884, 540, Frame3},
                          {"left of it", 883, 540, 0},
                          {"right edge 1036.5 -> 1036 (exclusive)", 1035, 540, Frame3},
                          {"right of it", 1036, 540, 0},
                          {"top edge 490.5 -> 490", 960, 490, Frame3},
                          {"above it", 960, 489, 0},
                          {"bottom edge 589.5 -> 590 (exclusive)", 960, 589, Frame3},
                          {"below it", 960, 590, 0},
                          {"direction 0 stretched to x 1600", 1600, 540, Frame2},
                          {"direction 3 stretched to x 320", 320, 540, Frame2},
                          {"direction 1 at (1280, 852)", 1280, 852, Frame2}});
}

// ---- The drawing is the painter's, pixel for pixel ------------------------------------------

// The figure as QPainter drew it with the raster operations as composition modes, in bands
// of 64 rows: the drawing the navigator had before it combined pictures in loops of its own.
// With bands given, the names over pictograms at rest are laid over by SourceOver.
class PainterFigure {
public:
    // The painter is active on the canvas from here until the object is destroyed, so the canvas
    // may be read only after that. Pictures and bands are merely referred to and must outlive the
    // object.
    PainterFigure(QImage& canvas, const NavigatorPictures& p, double sx, double sy,
                  KeptPictures* bands = nullptr)
        : m_painter(&canvas), m_pictures(p), m_sx(sx), m_sy(sy), m_bands(bands) {
        // Without smoothing the painter takes one source pixel for each target pixel. Blended
        // neighbours would give colours that a plain raster operation cannot produce.
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    // Draws a sphere and then, recursively, its neighbours one level down, until level 0 or an
    // empty place ends the branch. The order matters where pictures overlap: AND and XOR act on
    // whatever the spheres drawn earlier have left there.
    void draw(int level, int back, double cx, double cy, double rx, double ry, double k,
              const PSphere* s) {
        if (!s)
            return;
        const QImage& frame = m_pictures.FrameImages[0][level];
        // The rectangle is measured on the unmarked frame even when the marked one is drawn into
        // it, so marking a sphere never changes its size.
        stretch(QPainter::RasterOp_SourceOrDestination, frame,
                m_pictures.FrameImages[s->Marked ? 1 : 0][level], cx, cy, k);
        if (level >= 1 && !s->Pictogram.isNull()) {
            const QImage& mask = m_pictures.MaskImages[level];
            // The mask has to come first: it takes out the bits of the frame which the XOR of the
            // pictogram would otherwise invert.
            stretch(QPainter::RasterOp_SourceAndDestination, mask, mask, cx, cy, k);
            stretch(QPainter::RasterOp_SourceXorDestination, s->Pictogram, s->Pictogram, cx, cy, k);
            if (m_bands && level >= 2)
                band(s->Name, level, frame, cx, cy, k);
        }
        if (level == 0)
            return;
        // A child receives the direction towards its parent as back and leaves that place out, or
        // the parent would be drawn a second time. The root is given 6, which equals none of 0..5,
        // and so shows all six neighbours.
        for (int i = 0; i < 6; ++i)
            if (i != back) {
                const double a = i * std::numbers::pi / 3;
                // Only the radii shrink by level; k is handed on unchanged, because the smaller
                // size of the outer spheres comes from the pictures of their level.
                draw(level - 1, oppositeDirection(i), cx + std::cos(a) * rx, cy + std::sin(a) * ry,
                     rx / 3, ry / 3, k, s->Neighbours[size_t(i)].get());
            }
    }

private:
    // Does nothing if either picture is null or the rounded rectangle is empty. sizeOf sets the
    // rectangle and picture fills it; the two differ only for marked frames.
    void stretch(QPainter::CompositionMode mode, const QImage& sizeOf, const QImage& picture,
                 double cx, double cy, double k) {
        if (picture.isNull() || sizeOf.isNull())
            return;
        const double hw = sizeOf.width() / k, hh = sizeOf.height() / k;
        const QRect t = designRect(cx - hw, cy - hh, cx + hw, cy + hh, m_sx, m_sy);
        if (t.width() <= 0 || t.height() <= 0)
            return;
        m_painter.setCompositionMode(mode);
        // The last band may reach below the rectangle, which is harmless: drawImage fills no more
        // than t. Each pass draws the whole picture into the whole of t and the clip lets 64 rows
        // through, so the sampling does not start afresh at a band.
        for (int y = t.top(); y <= t.bottom(); y += 64) {
            m_painter.setClipRect(QRect(t.left(), y, t.width(), 64));
            m_painter.drawImage(t, picture);
        }
        // Clipping has to go off again, as band() sets no clip of its own and would be cut to the
        // last 64 rows drawn here.
        m_painter.setClipping(false);
    }
    // The band picture comes from the Letterings in the KeptPictures handed in, so a comparison
    // checks where a band lies and how it is blended, not the look of its letters. The place is
    // derived from the frame's rectangle, not from the pictogram's.
    void band(const QString& name, int level, const QImage& frame, double cx, double cy, double k) {
        const double hw = frame.width() / k, hh = frame.height() / k;
        const QRect t =
            nameBandRect(designRect(cx - hw, cy - hh, cx + hw, cy + hh, m_sx, m_sy), level);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter.drawImage(
            t, m_bands->letterings.banded(name, level, t.size(), m_bands->stretches.generation()));
    }
    QPainter m_painter;
    const NavigatorPictures& m_pictures;
    double m_sx, m_sy;
    KeptPictures* m_bands;
};

// The scales follow from the size, relative to 1280 x 960. The PainterFigure is a temporary that
// dies at the end of its statement, which ends the painter before the image is returned.
QImage painterAtRest(QSize size, const NavigatorPictures& p, const PSphere* root,
                     KeptPictures* bands = nullptr) {
    QImage img = blackCanvas(size.width(), size.height());
    PainterFigure(img, p, size.width() / 1280.0, size.height() / 960.0, bands)
        .draw(3, 6, 640, 480, 2.0 * 640 / 3, 2.0 * 480 / 3, 2, root);
    return img;
}

// Two figures make up a frame of a move. The outgoing one is drawn from the root without the
// direction f.outgoing.back, and the neighbour in just that direction is then drawn as the
// incoming one at level 2, so no sphere is drawn twice. A missing neighbour draws nothing.
QImage painterMoveFrame(QSize size, const NavigatorPictures& p, int step, int d,
                        const PSphere* root) {
    QImage img = blackCanvas(size.width(), size.height());
    const MoveFrame f = moveFrameGeometry(step, d);
    const double sx = size.width() / 1280.0, sy = size.height() / 960.0;
    PainterFigure(img, p, sx, sy)
        .draw(3, f.outgoing.back, f.outgoing.cx, f.outgoing.cy, f.outgoing.rx, f.outgoing.ry,
              f.outgoing.k, root);
    // A second temporary, made after the first one is gone: an image can have only one active
    // painter at a time.
    PainterFigure(img, p, sx, sy)
        .draw(2, f.incoming.back, f.incoming.cx, f.incoming.cy, f.incoming.rx, f.incoming.ry,
              f.incoming.k, root->Neighbours[size_t(f.outgoing.back)].get());
    return img;
}

// The generated Data pictures and a full view of 187 spheres, each with a painted pictogram
// of its level (one of another size than its mask), some of them marked.
struct FullView {
    NavigatorPictures pictures;
    std::unique_ptr<PSphere> root;
    int count = 0;

    FullView() {
        const QString data = test::generatedDataFolder();
        for (int m = 0; m <= 1; ++m)
            for (int l = 0; l <= 3; ++l)
                pictures.FrameImages[m][l] =
                    readJpeg(joinPath(data, QStringLiteral("frame%1%2.jpg").arg(m).arg(l)));
        // Masks start at level 1, the lowest level that shows a pictogram.
        for (int l = 1; l <= 3; ++l)
            pictures.MaskImages[l] = readJpeg(joinPath(data, QStringLiteral("Clear%1.jpg").arg(l)));
        // PainterFigure letters no names on spheres without pictograms, so this lettering is off
        // for the comparison.
        pictures.LetterNames = false;
        root = tree(3, 6);
    }
    // Hue follows the sphere's number, with the ellipse on the opposite side of the colour circle:
    // number 2 gets hue 74 and an ellipse of 254. Number 2, reached from the root by direction 0
    // twice, is the one whose 151 x 77 picture does not fit the 43 x 33 of its level. Ellipse and
    // diagonal give edges at which a sampling error of one pixel shows.
    QImage pictogram(int level) const {
        static const QSize sizes[4] = {{0, 0}, {43, 33}, {130, 100}, {391, 299}};
        const QSize size = count == 2 ? QSize(151, 77) : sizes[level];
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor::fromHsv((count * 37) % 360, 200, 230));
        QPainter p(&img);
        p.setBrush(QColor::fromHsv((count * 37 + 180) % 360, 255, 120));
        p.drawEllipse(img.rect().adjusted(size.width() / 5, size.height() / 4, 0, 0));
        p.drawLine(0, 0, size.width(), size.height());
        return img;
    }
    // Numbers the spheres in the order they are visited, parents before children. The root has six
    // neighbours and each sphere below it five, as the way back stays empty: 1 + 6 + 30 + 150 =
    // 187. Those at level 0 get no pictogram.
    std::unique_ptr<PSphere> tree(int level, int back) {
        auto s = std::make_unique<PSphere>();
        s->Marked = count % 7 == 0;
        s->Name = QStringLiteral("Объект %1").arg(count);
        if (level >= 1)
            s->Pictogram = pictogram(level);
        // Counted after name, mark and pictogram have used the number, but before the children are
        // built, so that they go on from the next one.
        ++count;
        if (level > 0)
            for (int i = 0; i < 6; ++i)
                if (i != back)
                    s->Neighbours[size_t(i)] = tree(level - 1, oppositeDirection(i));
        return s;
    }
};

// Built on first use and then shared by the tests, hence const: a test that needs other settings
// copies the pictures first.
const FullView& fullView() {
    static const FullView view;
    return view;
}

class PainterIdentity : public ::testing::TestWithParam<QSize> {};

// 1280 x 960 and 1920 x 1080 are the sizes the navigator must keep; the others show that
// the drawing follows the painter at any size.
TEST_P(PainterIdentity, RestAndEveryMoveFrameMatchThePainter) {
    // Each size starts with an empty cache, which the drawings at rest and the moves then fill and
    // use together. The picture must not depend on whether a stretch was computed or found there.
    KeptPictures keptPictures;
    const FullView& v = fullView();
    ASSERT_EQ(v.count, 187);
    const QSize size = GetParam();
    const double sx = size.width() / 1280.0, sy = size.height() / 960.0;
    QImage rest = blackCanvas(size.width(), size.height());
    DrawAtRest(rest, keptPictures, v.pictures, sx, sy, v.root.get());
    EXPECT_TRUE(rest == painterAtRest(size, v.pictures, v.root.get())) << "at rest";
    DrawAtRest(rest, keptPictures, v.pictures, sx, sy, v.root.get()); // the kept stretches
    EXPECT_TRUE(rest == painterAtRest(size, v.pictures, v.root.get())) << "at rest again";
    // Both ends of the move are included, so steps 0 and AnimationSteps are compared as well.
    for (int d : {3, 1, 5})
        for (int step = 0; step <= AnimationSteps; ++step) {
            QImage frame = blackCanvas(size.width(), size.height());
            DrawMoveFrame(frame, keptPictures, v.pictures, sx, sy, step, d, v.root.get());
            EXPECT_TRUE(frame == painterMoveFrame(size, v.pictures, step, d, v.root.get()))
                << "frame " << step << " back " << d;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PainterIdentity,
                         ::testing::Values(QSize(1280, 960), QSize(1920, 1080), QSize(3840, 2160),
                                           QSize(1366, 768)),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the size is written as 1280x960.
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

// Pictures of every size drawn into rectangles of every size, also reaching beyond the
// canvas, with each of the operations on a canvas that is not black: the three raster
// operations, and a translucent picture laid over as the painter's SourceOver lays it.
TEST(PainterIdentity, AnyPictureIntoAnyRectangle) {
    // A fixed seed repeats the same 400 cases on every run of a build, so a reported mismatch can
    // be found again.
    std::mt19937 random(11);
    QImage base(700, 500, QImage::Format_RGB32);
    // The products outgrow their channels and spill into the next one, which only adds variety: at
    // x = 40, y = 0 the red value 280 leaves 0x18 and its extra bit vanishes in the alpha already
    // set, giving 0xff180028.
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(x, y, 0xff000000u | ((x * 7) << 16) | ((y * 5) << 8) | (x ^ y));
    const QPainter::CompositionMode modes[4] = {
        QPainter::RasterOp_SourceOrDestination, QPainter::RasterOp_SourceAndDestination,
        QPainter::RasterOp_SourceXorDestination, QPainter::CompositionMode_SourceOver};
    // One store serves all the passes, although each picture is gone after its turn: a stretch
    // kept for an earlier picture must not turn up for a later one.
    KeptStore kept;
    int mismatches = 0;
    for (int n = 0; n < 400; ++n) {
        const bool over = n % 4 == 3;
        QImage picture(1 + int(random() % 300), 1 + int(random() % 200),
                       over ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y,
                                 over ? qPremultiply(QRgb(random()))
                                      : 0xff000000u | (random() & 0xffffff));
        // The corner lies in -150..649 by -150..449 and the size goes up to 900 x 700, on a canvas
        // of 700 x 500. Targets can thus stick out on any side, and pictures of 1 to 300 by 1 to
        // 200 are both enlarged and shrunk.
        const QRect target(int(random() % 800) - 150, int(random() % 600) - 150,
                           1 + int(random() % 900), 1 + int(random() % 700));
        // The cast relies on RasterOp having its values in the order of modes. A change in one has
        // to be made in the other.
        const RasterOp op = RasterOp(n % 4);
        QImage painted = base.copy(), ours = base.copy();
        test::painterDraw(painted, modes[n % 4], picture, target);
        FigurePass pass(ours, kept);
        // Even n asks for keeping, which falls on operations 0 and 2 of modes; operations 1 and 3
        // run without it.
        pass.blit(op, picture, target, n % 2 == 0 ? Keep::WhileUsed : Keep::No);
        pass.run();
        // Each mismatch is counted, but only the first five are described, so that a general
        // failure does not flood the output.
        if (ours != painted && ++mismatches <= 5)
            ADD_FAILURE() << "picture " << picture.width() << "x" << picture.height() << " into "
                          << target.x() << "," << target.y() << " " << target.width() << "x"
                          << target.height() << ", operation " << n % 4;
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- A kept canvas clears only what its last figure covered --------------------------------

TEST(KeptCanvas, EveryFigureEqualsOneDrawnOnAFreshCanvas) {
    KeptPictures keptPictures;
    const FullView& v = fullView();
    const QSize size(1920, 1080);
    const double sx = 1.5, sy = 1.125;
    auto small = sphere(true);
    small->Neighbours[2] = sphere();
    QImage kept = blackCanvas(size.width(), size.height());
    CanvasChanges changes;
    // The new image is left unfilled, so its pixels are undefined until draw runs. The comparison
    // therefore also relies on the form without CanvasChanges writing every pixel, background
    // included.
    const auto fresh = [&](auto draw) {
        QImage img(size, QImage::Format_RGB32);
        draw(img);
        return img;
    };
    DrawAtRest(kept, changes, keptPictures, v.pictures, sx, sy, v.root.get());
    for (int step = 0; step <= AnimationSteps; ++step) {
        DrawMoveFrame(kept, changes, keptPictures, v.pictures, sx, sy, step, 3, v.root.get());
        EXPECT_TRUE(kept == fresh([&](QImage& img) {
                        DrawMoveFrame(img, keptPictures, v.pictures, sx, sy, step, 3, v.root.get());
                    }))
            << step;
    }
    // A much smaller figure after the full one: nothing of the old one may stay.
    DrawAtRest(kept, changes, keptPictures, v.pictures, sx, sy, small.get());
    EXPECT_TRUE(kept == fresh([&](QImage& img) {
                    DrawAtRest(img, keptPictures, v.pictures, sx, sy, small.get());
                }));

    // Written to from elsewhere: the next figure clears everything.
    kept.fill(Qt::white);
    DrawAtRest(kept, changes, keptPictures, v.pictures, sx, sy, small.get());
    EXPECT_TRUE(kept == fresh([&](QImage& img) {
                    DrawAtRest(img, keptPictures, v.pictures, sx, sy, small.get());
                }));
}

// Views that differ from one figure to the next (spheres gone, pictograms gone, another mark)
// at rest and in moves, one after another on one canvas: whatever the last figure left, and
// whichever of it a sphere written whole spares from clearing, each equals a fresh drawing.
TEST(KeptCanvas, FiguresOfChangingViewsEachEqualAFreshOne) {
    KeptPictures keptPictures;
    const FullView& v = fullView();
    const QSize size(1920, 1080);
    const double sx = 1.5, sy = 1.125;
    std::mt19937 random(23);
    // A copy of the full view with some spheres, pictograms and marks changed.
    const std::function<std::unique_ptr<PSphere>(const PSphere*, int)> vary =
        [&](const PSphere* from, int level) -> std::unique_ptr<PSphere> {
        if (!from || (level < 3 && random() % 6 == 0))
            return nullptr;
        auto s = std::make_unique<PSphere>();
        s->Name = from->Name;
        s->Marked = random() % 9 == 0;
        if (random() % 5 != 0)
            s->Pictogram = from->Pictogram;
        for (size_t i = 0; i < 6; ++i)
            s->Neighbours[i] = vary(from->Neighbours[i].get(), level - 1);
        return s;
    };
    QImage kept = blackCanvas(size.width(), size.height());
    CanvasChanges changes;
    int mismatches = 0;
    for (int n = 0; n < 24; ++n) {
        const auto view = vary(v.root.get(), 3);
        const int d = int(random() % 6);
        if (!view->Neighbours[size_t(oppositeDirection(d))])
            view->Neighbours[size_t(oppositeDirection(d))] = vary(v.root->Neighbours[0].get(), 2);
        QImage fresh(size, QImage::Format_RGB32);
        // Every third figure is at rest and the others are random frames of moves, so both kinds
        // follow on each other and on themselves on the same kept canvas.
        if (n % 3 == 0) {
            DrawAtRest(kept, changes, keptPictures, v.pictures, sx, sy, view.get());
            DrawAtRest(fresh, keptPictures, v.pictures, sx, sy, view.get());
        } else {
            const int step = int(random() % (AnimationSteps + 1));
            DrawMoveFrame(kept, changes, keptPictures, v.pictures, sx, sy, step, d, view.get());
            DrawMoveFrame(fresh, keptPictures, v.pictures, sx, sy, step, d, view.get());
        }
        if (kept != fresh && ++mismatches <= 3)
            ADD_FAILURE() << "figure " << n;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(KeptCanvas, TheScreenIsToldOnlyWhatChanged) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    auto root = sphere(true);
    root->Neighbours[0] = sphere();
    QImage canvas = blackCanvas();
    CanvasChanges changes;
    DrawAtRest(canvas, changes, keptPictures, p, 1, 1, root.get());
    EXPECT_EQ(changes.takeScreenChanges(canvas), QRegion(canvas.rect())) << "first figure";

    // Nothing differs from the figure before, yet its spheres are reported: the region covers what
    // was drawn again, not only pixels with a new colour. The neighbour's rectangle follows from
    // its centre at 1066.7 less half of 50, rounded to 1042.
    DrawAtRest(canvas, changes, keptPictures, p, 1, 1, root.get());
    QRegion changed = changes.takeScreenChanges(canvas);
    EXPECT_TRUE(changed.contains(QRect(589, 436, 102, 88))) << "the centre frame";
    EXPECT_TRUE(changed.contains(QRect(1042, 460, 50, 40))) << "its neighbour";
    EXPECT_FALSE(changed.intersects(QRect(0, 0, 500, 400)));
    // The two frames together span only 503 x 88 pixels, far below half of the canvas, so
    // reporting the whole screen would fail here.
    EXPECT_LT(changed.boundingRect().width() * changed.boundingRect().height(),
              canvas.width() * canvas.height() / 2);
    EXPECT_TRUE(changes.takeScreenChanges(canvas).isEmpty()) << "taken once";

    // A menu drawn through the changes is cleared by the next figure and shown.
    changes.beginOther(canvas);
    canvas.setPixel(100, 100, 0xffffffff);
    changes.endOther(canvas, QRect(90, 90, 20, 20));
    const QRegion menu = changes.takeScreenChanges(canvas);
    EXPECT_TRUE(menu.contains(QRect(90, 90, 20, 20)));
    // Allows a margin of 32 pixels on each side: 90 - 32 = 58 and 20 + 2 * 32 = 84.
    EXPECT_TRUE(QRect(58, 58, 84, 84).contains(menu.boundingRect())) << "only around it";
    DrawAtRest(canvas, changes, keptPictures, p, 1, 1, root.get());
    EXPECT_EQ(at(canvas, 100, 100), 0u);
    EXPECT_TRUE(changes.takeScreenChanges(canvas).contains(QPoint(100, 100)));

    // A change from elsewhere: the whole screen.
    canvas.setPixel(5, 5, 0xffffffff);
    EXPECT_EQ(changes.takeScreenChanges(canvas), QRegion(canvas.rect()));
}

// ---- Names on spheres without pictograms ----------------------------------------------------

// Light pixels of the lettering: frames of the solid pictures are never this light.
int lightPixels(const QImage& img, const QRect& r) {
    // Looks at green and blue only. The unmarked frames stay well under the limit: Frame3 has
    // green 76 and blue 142.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGreen(img.pixel(x, y)) > 200 && qBlue(img.pixel(x, y)) > 200;
    return n;
}

// The solid pictures with the frames at the sizes of the generated ones, large enough for
// names.
NavigatorPictures framesOfDataSizes() {
    NavigatorPictures p = pictures();
    p.FrameImages[0][3] = solid(400, 306, Frame3);
    p.FrameImages[0][2] = solid(133, 102, Frame2);
    p.FrameImages[0][1] = solid(44, 34, Frame1);
    return p;
}

TEST(Lettering, NamesShowOnTheCentreAndItsNeighboursWithoutPictogramsOnly) {
    KeptPictures keptPictures;
    NavigatorPictures p = framesOfDataSizes();
    auto named = [](const char* name, bool pictogram, int level) {
        auto s = sphere(pictogram, level);
        s->Name = QString::fromUtf8(name);
        return s;
    };
    auto root = named("Физика твёрдого тела", false, 3);
    root->Neighbours[0] = named("Оптика", false, 2);
    root->Neighbours[1] = named("Механика", true, 2);
    root->Neighbours[0]->Neighbours[0] = named("Линзы", false, 1);
    QImage lettered = blackCanvas();
    DrawAtRest(lettered, keptPictures, p, 1, 1, root.get());
    p.LetterNames = false;
    QImage plain = blackCanvas();
    DrawAtRest(plain, keptPictures, p, 1, 1, root.get());

    // The rectangles come from the frame sizes around the design centres: 640 - 200 = 440 for the
    // centre, 1066.7 - 66.5 rounded to 1000 for the east, 1208.9 - 22 rounded to 1187 for the
    // sphere behind it.
    const QRect centre(440, 327, 400, 306), east(1000, 429, 133, 102);
    const QRect southEast(787, 706, 133, 102), eastEast(1187, 463, 44, 34);
    EXPECT_GT(lightPixels(lettered, centre), 500) << "the centre";
    EXPECT_GT(lightPixels(lettered, east), 60) << "a neighbour";
    EXPECT_EQ(lightPixels(plain, centre) + lightPixels(plain, east), 0);
    EXPECT_EQ(lettered.copy(southEast), plain.copy(southEast)) << "a pictogram, no name";
    EXPECT_EQ(lettered.copy(eastEast), plain.copy(eastEast)) << "level 1 is too small";
    // The outline darkens the frame around the letters.
    bool darkened = false;
    // Frame3 has no black pixel and no mask is drawn without a pictogram, so a black one here can
    // only come from the lettering. Both loops stop at the first.
    for (int y = centre.top(); y <= centre.bottom() && !darkened; ++y)
        for (int x = centre.left(); x <= centre.right() && !darkened; ++x)
            darkened = at(lettered, x, y) == 0;
    EXPECT_TRUE(darkened);

    // Kept: the same figure again is the same picture, another name is another one.
    p.LetterNames = true;
    QImage again = blackCanvas();
    DrawAtRest(again, keptPictures, p, 1, 1, root.get());
    EXPECT_EQ(again, lettered);
    root->Name = QStringLiteral("Химия");
    DrawAtRest(again, keptPictures, p, 1, 1, root.get());
    EXPECT_NE(again.copy(centre), lettered.copy(centre));
}

// A name of megabytes from elsewhere (of words, or one unbroken word) is lettered at once,
// and as its beginning is: nothing beyond what a sphere can show is measured or laid out.
TEST(Lettering, NameOfMegabytesIsLetteredAtOnceAsItsBeginningIs) {
    // The word and its space are 14 characters, so the loop stops after 714286 rounds at 10000004.
    QString words;
    while (words.size() < 10'000'000)
        words += QStringLiteral("Термодинамика ");
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"words", words},
        {"one unbroken word", QString(10'000'000, u'ж')},
    };
    Letterings letterings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [level, size] : {std::pair{3, QSize(400, 306)}, {2, QSize(133, 102)}}) {
            QElapsedTimer clock;
            clock.start();
            // The clock runs over the lettering and the band together. Both come before the short
            // name is asked for, so the long one cannot profit from its result.
            const LetteredName huge = letterings.lettered(c.name, level, size, 1);
            letterings.banded(c.name, level, nameBandRect(QRect(QPoint(0, 0), size), level).size(),
                              1);
            EXPECT_LT(clock.elapsed(), 1000) << "level " << level;
            ASSERT_NE(letterings.anyLettered(c.name, level), nullptr);
            // The first 2000 characters have to give the same picture and mask as the whole name,
            // which holds only if the part that is shown ends well before that.
            const LetteredName start = letterings.lettered(c.name.left(2000), level, size, 1);
            EXPECT_EQ(huge.text, start.text) << "level " << level;
            EXPECT_EQ(huge.mask, start.mask) << "level " << level;
            EXPECT_GT(lightPixels(huge.text, huge.text.rect()), 50) << "something is lettered";
            const QSize band = nameBandRect(QRect(QPoint(0, 0), size), level).size();
            const QImage hugeBand = letterings.banded(c.name, level, band, 1);
            EXPECT_EQ(hugeBand, letterings.banded(c.name.left(2000), level, band, 1))
                << "level " << level;
            EXPECT_GT(lightPixels(hugeBand, hugeBand.rect()), 50) << "a band is lettered";
        }
    }
}

// A name is lettered alike in every figure, whatever was lettered before it: the bands of
// every size of letters between two letterings of the same names change nothing.
TEST(Lettering, NamesAreLetteredAlikeWhateverWasLetteredBefore) {
    const QString names[] = {QStringLiteral("Корень"), QStringLiteral("Физика твёрдого тела"),
                             QStringLiteral("Механика")};
    // Makes a new Letterings on each call, so equal pictures cannot simply come out of its cache;
    // what is tested is whether anything outside it carries over.
    const auto letterAll = [&] {
        Letterings letterings;
        std::vector<QImage> out;
        for (const QString& name : names)
            for (const auto& [level, size] :
                 {std::pair{3, QSize(400, 306)}, {2, QSize(133, 102)}, {3, QSize(600, 344)}})
                out.push_back(letterings.lettered(name, level, size, 1).text);
        return out;
    };
    const std::vector<QImage> before = letterAll();
    Letterings bands;
    // 86 heights from 60 to 400, with three names at two levels, make 516 bands between the two
    // letterings, each for a frame of about 4 : 3.
    for (int height = 60; height <= 400; height += 4)
        for (const QString& name : names)
            for (int level : {2, 3})
                bands.banded(name, level,
                             nameBandRect(QRect(0, 0, height * 4 / 3, height), level).size(), 1);
    EXPECT_EQ(letterAll(), before);
}

// ---- Names over pictograms, by the user's setting ----------------------------------------

// Every pixel of r within the given light (at least) or dark (at most) in all channels.
int pixelsWhere(const QImage& img, const QRect& r, bool light, int level) {
    // For light the darkest channel has to reach the level, for dark the lightest must not pass
    // it, so a strong single colour counts as neither.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
            const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
            n += light ? lo >= level : hi <= level;
        }
    return n;
}

TEST(NamesOverPictograms, BandOnTheCentreAndNeighboursLegibleOverAnyPictureOnlyWhenSet) {
    KeptPictures keptPictures;
    NavigatorPictures p = framesOfDataSizes();
    // A black mask wipes out the frame beneath it, and XOR with black leaves a picture as it is.
    // The white and black pictograms thus appear in their true colours, unlike with the grey Mask.
    p.MaskImages[3] = solid(391, 299, 0);
    p.MaskImages[2] = solid(130, 100, 0);
    auto named = [](const char* name, QRgb pictogram, QSize size) {
        auto s = std::make_unique<PSphere>();
        s->Name = QString::fromUtf8(name);
        if (!size.isEmpty())
            s->Pictogram = solid(size.width(), size.height(), pictogram);
        return s;
    };
    // The lightest picture and the darkest one: the name must stand out of both.
    auto root = named("Естественные науки", 0xffffff, QSize(391, 299));
    root->Neighbours[0] = named("Физика", 0x000000, QSize(130, 100));
    root->Neighbours[1] = named("Химия", 0xffffff, QSize(130, 100));
    root->Neighbours[2] = named("Биология", 0, QSize()); // today's lettering
    root->Neighbours[0]->Neighbours[0] = named("Оптика", 0xffffff, QSize(43, 33));
    QImage plain = blackCanvas();
    DrawAtRest(plain, keptPictures, p, 1, 1, root.get());
    p.NamesOverPictograms = true;
    QImage named_ = blackCanvas();
    DrawAtRest(named_, keptPictures, p, 1, 1, root.get());

    const struct {
        const char* what;
        QRect frame;
        int level;
    } bands[] = {{"the centre over white", QRect(440, 327, 400, 306), 3},
                 {"a neighbour over black", QRect(1000, 429, 133, 102), 2},
                 {"a neighbour over white", QRect(787, 706, 133, 102), 2}};
    // The bands are blacked out in copies of both drawings, so whatever still differs must lie
    // outside them.
    QImage rest = named_.copy(), plainRest = plain.copy();
    for (const auto& b : bands) {
        const QRect band = nameBandRect(b.frame, b.level);
        EXPECT_GT(pixelsWhere(named_, band, true, 215), band.width() * band.height() / 40)
            << b.what << ": light letters";
        EXPECT_GT(pixelsWhere(named_, band, false, 110), band.width() * band.height() / 3)
            << b.what << ": a dark band under them";
        EXPECT_NE(named_.copy(band), plain.copy(band)) << b.what;
        for (QImage* img : {&rest, &plainRest})
            QPainter(img).fillRect(band, Qt::black);
    }
    // Nothing else changes: not the frames around the bands, not level 1, not the sphere
    // without a pictogram, whose lettering is today's.
    EXPECT_EQ(rest, plainRest);
    EXPECT_GT(lightPixels(plain, QRect(360, 706, 133, 102)), 0) << "today's lettering";

    // Kept: the same figure again is the same picture; a move stretches the bands along.
    QImage again = blackCanvas();
    DrawAtRest(again, keptPictures, p, 1, 1, root.get());
    EXPECT_EQ(again, named_);
    // Both moves are the same step in the same direction and differ only in the setting, so a
    // difference can come from the bands alone.
    QImage moving = blackCanvas(), movingPlain = blackCanvas();
    DrawMoveFrame(moving, keptPictures, p, 1, 1, 2, 3, root.get());
    p.NamesOverPictograms = false;
    DrawMoveFrame(movingPlain, keptPictures, p, 1, 1, 2, 3, root.get());
    EXPECT_NE(moving, movingPlain);
}

// The full view with names over its pictograms: at rest each band is laid over as the
// painter lays a translucent picture, at both screen sizes, also from the kept spheres; and
// in moves a kept canvas equals a fresh one.
TEST(NamesOverPictograms, FullViewMatchesThePainterAndTheKeptCanvas) {
    const FullView& v = fullView();
    NavigatorPictures p = v.pictures;
    p.NamesOverPictograms = true;
    for (const QSize size : {QSize(1280, 960), QSize(1920, 1080)}) {
        // A new cache for each size makes "first" a drawing from nothing, and "kept" then repeats
        // it on the same canvas with the cache filled. The painter's figure takes its bands from
        // this cache as well.
        KeptPictures keptPictures;
        const double sx = size.width() / 1280.0, sy = size.height() / 960.0;
        QImage rest = blackCanvas(size.width(), size.height());
        CanvasChanges changes;
        for (const char* when : {"first", "kept"}) {
            DrawAtRest(rest, changes, keptPictures, p, sx, sy, v.root.get());
            EXPECT_TRUE(rest == painterAtRest(size, p, v.root.get(), &keptPictures))
                << when << " " << size.width();
        }
        // The same view without bands must look different, or the matches above could rest on
        // bands that show nothing.
        EXPECT_FALSE(rest == painterAtRest(size, v.pictures, v.root.get())) << "bands drawn";
        // painterMoveFrame draws no bands, so the moves are compared with a fresh canvas instead
        // of with the painter.
        for (int step = 0; step <= AnimationSteps; ++step) {
            DrawMoveFrame(rest, changes, keptPictures, p, sx, sy, step, 1, v.root.get());
            QImage fresh(size, QImage::Format_RGB32);
            DrawMoveFrame(fresh, keptPictures, p, sx, sy, step, 1, v.root.get());
            EXPECT_TRUE(rest == fresh) << "frame " << step << " " << size.width();
        }
    }
}

} // namespace
