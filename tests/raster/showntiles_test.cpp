// Which tiles of the screen still show what a canvas holds: only tiles whose pixels differ
// from what was shown of them are flushed again.

#include "raster/bands.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// 301 pixels wide: the last column of tiles is 45 pixels, an odd number, wide.
QImage patterned() {
    QImage img(301, 100, QImage::Format_RGB32);
    // Neighbouring pixels and neighbouring rows differ at least in the lowest blue bit, so an edit
    // that only moves pixels still changes the picture. From x = 37 on, x * 7 passes 255 and its
    // upper bits fall into the alpha byte, which is 0xff already.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y,
                         0xff000000u | uint((x * 7) << 16) | uint((y * 5) << 8) | uint(x ^ y));
    return img;
}

// The last column needs its own width, since a region reaching past the canvas would not equal the
// answer: 301 - 4 * 64 leaves 45.
QRegion tile(int column, int row, int width = ShownTiles::Width) {
    return QRegion(column * ShownTiles::Width, row * ShownTiles::Rows, width, ShownTiles::Rows);
}

struct ShownCase {
    const char* name;
    std::function<void(QImage&)> edit;
    QRect changed; // empty: the whole canvas
    QRegion differing;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownTilesTest : public ::testing::TestWithParam<ShownCase> {};

// Each call to differing() both compares and records. The first finds the whole canvas differing,
// the second compares the edited copy with what the first recorded, and the third finds nothing
// because the second took the copy as shown.
TEST_P(ShownTilesTest, OnlyTilesWhosePixelsDifferFromTheShownOnesDiffer) {
    const QImage shown = patterned();
    ShownTiles tiles;
    EXPECT_EQ(tiles.differing(shown, QRegion(shown.rect())), QRegion(shown.rect()))
        << "nothing was shown yet";
    QImage now = shown.copy();
    GetParam().edit(now);
    const QRect changed = GetParam().changed.isEmpty() ? now.rect() : GetParam().changed;
    EXPECT_EQ(tiles.differing(now, QRegion(changed)), GetParam().differing);
    EXPECT_TRUE(tiles.differing(now, QRegion(now.rect())).isEmpty()) << "taken as shown";
}

// Pixel (70, 9) lies in column 70 / 64 = 1 and row 9 / 8 = 1. Pixel (300, 99) lies in tile row 12,
// which would span rows 96 to 103 and is cut at the canvas's 100. In the last case tile(1, 1)
// starts at (64, 8) and the changed square ends at x 79 and y 19, which leaves 16 x 8 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTilesTest,
    ::testing::Values(ShownCase{"TheSamePixelsAgainDifferNowhere", [](QImage&) {}, {}, {}},
                      ShownCase{"OnePixelChangedDiffersInItsTileOnly",
                                [](QImage& i) { i.setPixel(70, 9, 0xff123456); },
                                {},
                                tile(1, 1)},
                      ShownCase{"APixelOfTheNarrowLastColumnDiffers",
                                [](QImage& i) { i.setPixel(300, 99, 0xff123456); },
                                {},
                                tile(4, 12, 45) & QRect(0, 0, 301, 100)},
                      ShownCase{"PixelsSwappedWithinARowDiffer",
                                [](QImage& i) {
                                    // The row holds the same pixels in another order, so a
                                    // comparison blind to their order would miss the edit.
                                    for (int x = 0; x < 8; ++x) {
                                        const QRgb left = i.pixel(x, 3);
                                        i.setPixel(x, 3, i.pixel(x + 8, 3));
                                        i.setPixel(x + 8, 3, left);
                                    }
                                },
                                {},
                                tile(0, 0)},
                      ShownCase{"RowsSwappedWithinATileDiffer",
                                [](QImage& i) {
                                    // Row 16 is saved first because the loop overwrites it before
                                    // row 17 takes its pixels.
                                    const QImage row0 = i.copy(0, 16, 64, 1);
                                    for (int x = 0; x < 64; ++x) {
                                        i.setPixel(x, 16, i.pixel(x, 17));
                                        i.setPixel(x, 17, row0.pixel(x, 0));
                                    }
                                },
                                {},
                                tile(0, 2)},
                      ShownCase{"TheAnswerStaysInsideTheChangedPart",
                                [](QImage& i) { i.setPixel(70, 9, 0xff123456); },
                                QRect(60, 0, 20, 20), QRegion(64, 8, 16, 8)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownTiles, EveryPixelOfATileChangedInOneBitDiffers) {
    const QImage shown = patterned();
    ShownTiles tiles;
    tiles.differing(shown, QRegion(shown.rect()));
    QImage now = shown.copy();
    // One bit of blue, of green and the top bit of red are flipped in turn at every place of the
    // first tile.
    for (int y = 0; y < ShownTiles::Rows; ++y)
        for (int x = 0; x < ShownTiles::Width; ++x)
            for (const QRgb bit : {0x1u, 0x100u, 0x800000u}) {
                now.setPixel(x, y, shown.pixel(x, y) ^ bit);
                EXPECT_EQ(tiles.differing(now, tile(0, 0)), tile(0, 0))
                    << x << "," << y << " bit " << bit;
                now.setPixel(x, y, shown.pixel(x, y));
                // Records the restored tile, so that the next round differs from what was shown by
                // its own bit alone.
                tiles.differing(now, tile(0, 0));
            }
}

TEST(ShownTiles, TilesShownUncomparedForgottenOrOfAnotherSizeDifferAgain) {
    const QImage shown = patterned();
    ShownTiles tiles;
    tiles.differing(shown, QRegion(shown.rect()));
    // The region spans x 10 to 69 and y 10 to 11, touching columns 0 and 1 of tile row 1. Both
    // tiles must differ afterwards as a whole, although their pixels are unchanged.
    tiles.shownUncompared(shown, QRegion(10, 10, 60, 2));
    EXPECT_EQ(tiles.differing(shown, QRegion(shown.rect())), tile(0, 1) + tile(1, 1))
        << "a move frame's tiles";
    tiles.forget();
    EXPECT_EQ(tiles.differing(shown, QRegion(shown.rect())), QRegion(shown.rect()));
    // One column narrower with the same pixels: the change of size alone makes everything differ.
    const QImage smaller = shown.copy(0, 0, 300, 100);
    EXPECT_EQ(tiles.differing(smaller, QRegion(smaller.rect())), QRegion(smaller.rect()));
}

} // namespace
