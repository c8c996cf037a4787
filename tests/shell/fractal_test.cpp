#include "shell/fractal.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace orv;

namespace {

// Solid pictures whose colours tell which picture, and which raster operation, made a pixel.
constexpr QRgb Frame3 = 0x2a4c8e, Frame2 = 0x208040, Frame1 = 0x802040, Frame0 = 0x404040;
constexpr QRgb MarkedFrame3 = 0xc03010, MarkedFrame = 0x00f0f0;
constexpr QRgb Mask = 0x0f0f0f, Picto = 0x505050;

QImage solid(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour | 0xff000000);
    return img;
}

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

QImage blackCanvas(int w = 1280, int h = 960) {
    return solid(w, h, 0);
}

QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xffffff;
}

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

void expectPixels(const QImage& canvas, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases)
        EXPECT_EQ(at(canvas, c.x, c.y), c.expected)
            << c.what << " at (" << c.x << ", " << c.y << ")";
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},      {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7, 7},    {-0.2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
}

TEST(Fractal, PictogramGoesOverItsMaskAndOnlyWithAPictogram) {
    const NavigatorPictures p = pictures();
    QImage with = blackCanvas(), without = blackCanvas();
    auto a = sphere(true), b = sphere(false);
    DrawAtRest(with, p, 1, 1, a.get());
    DrawAtRest(without, p, 1, 1, b.get());
    // Frame 589..690, mask 600..679, pictogram 610..669 (k = 2: each at its own size).
    expectPixels(with, {{"pictogram XOR over mask AND frame", 640, 480, (Frame3 & Mask) ^ Picto},
                        {"mask only", 605, 480, Frame3 & Mask},
                        {"frame only", 595, 480, Frame3},
                        {"background", 585, 480, 0}});
    expectPixels(without, {{"frame untouched by a mask", 640, 480, Frame3},
                           {"frame untouched by a mask", 605, 480, Frame3}});
}

TEST(Fractal, FigureAtRestPlacesEveryLevelAndSkipsTheWayBack) {
    const NavigatorPictures p = pictures();
    auto root = sphere();
    root->Neighbours[0] = sphere();
    PSphere* l2 = root->Neighbours[0].get();
    l2->Neighbours[0] = sphere(true, 1);
    PSphere* l1 = l2->Neighbours[0].get();
    l1->Neighbours[0] = sphere(true, 1); // level 0 never shows its pictogram
    l2->Neighbours[3] = sphere();        // the way back to the centre: never drawn
    root->Neighbours[1] = sphere();
    QImage canvas = blackCanvas();
    DrawAtRest(canvas, p, 1, 1, root.get());
    expectPixels(canvas, {{"level 2, direction 0", 1067, 480, Frame2},
                          {"level 1 with pictogram", 1209, 480, (Frame1 & Mask) ^ Picto},
                          {"level 0 shows its frame only", 1256, 480, Frame0},
                          {"level 2, direction 1", 853, 757, Frame2},
                          {"back direction of level 2 is skipped", 924, 480, 0},
                          {"the centre", 640, 480, Frame3}});
}

TEST(Fractal, MarkedCentreUsesTheMarkedFrameInTheUnmarkedRectangle) {
    NavigatorPictures p = pictures();
    auto root = sphere();
    root->Marked = true;
    QImage canvas = blackCanvas();
    DrawAtRest(canvas, p, 1, 1, root.get());
    expectPixels(canvas, {{"marked frame", 640, 480, MarkedFrame3},
                          {"left edge of the 102 x 88 rectangle", 589, 436, MarkedFrame3},
                          {"right edge", 690, 523, MarkedFrame3},
                          {"beyond the unmarked size", 691, 480, 0},
                          {"beyond the unmarked size", 640, 524, 0}});

    // A picture that is missing draws nothing.
    p.FrameImages[1][3] = QImage();
    DrawAtRest(canvas, p, 1, 1, root.get());
    EXPECT_EQ(at(canvas, 640, 480), 0u);
}

TEST(Fractal, OverlappingFramesCombineByOr) {
    const NavigatorPictures p = pictures();
    auto plain = sphere(), marked = sphere();
    marked->Marked = true;
    QImage canvas = blackCanvas();
    Fractal(canvas, p, 1, 1, 3, 6, 640, 480, 100, 100, 2, plain.get());
    Fractal(canvas, p, 1, 1, 3, 6, 680, 480, 100, 100, 2, marked.get());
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
    const NavigatorPictures p = pictures();
    auto root = sphere();
    root->Neighbours[0] = sphere();
    root->Neighbours[3] = sphere();
    root->Neighbours[1] = sphere();
    QImage canvas = blackCanvas(1920, 1080);
    DrawAtRest(canvas, p, 1920 / 1280.0, 1080 / 960.0, root.get());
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

} // namespace
