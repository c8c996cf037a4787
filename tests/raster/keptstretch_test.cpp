// A stretched picture kept as the runs of its rows that change the canvas: pictures full of
// the pixels that leave the canvas as it is (black under OR and XOR, white under AND) and of
// black under AND, drawn again and again, combine as the painter combines them.

#include "raster/figurepass.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <random>

using namespace orv;

namespace {

TEST(KeptStretch, RunsOfEveryLengthCombineAsThePainterDoes) {
    std::mt19937 random(5);
    QImage base(640, 400, QImage::Format_RGB32);
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(x, y, 0xff000000u | ((x * 13) << 16) | ((y * 3) << 8) | (x + y));
    const QPainter::CompositionMode modes[3] = {QPainter::RasterOp_SourceOrDestination,
                                                QPainter::RasterOp_SourceAndDestination,
                                                QPainter::RasterOp_SourceXorDestination};
    KeptStore kept;
    int mismatches = 0;
    for (int n = 0; n < 60; ++n) {
        // Stretches of black, white and colour whose lengths cross the blocks of the runs.
        QImage picture(1 + int(random() % 200), 1 + int(random() % 60), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width();) {
                const QRgb kinds[3] = {0xff000000u, 0xffffffffu,
                                       QRgb(0xff000000u | (random() & 0xffffff))};
                const QRgb c = kinds[random() % 3];
                for (int end = std::min(picture.width(), x + 1 + int(random() % 40)); x < end; ++x)
                    picture.setPixel(x, y, c);
            }
        const QRect target(int(random() % 400), int(random() % 300), 1 + int(random() % 240),
                           1 + int(random() % 100));
        // Beyond the canvas too: only what changes the visible part is read.
        const QRect elsewhere(int(random() % 800) - 100, int(random() % 500) - 100,
                              1 + int(random() % 400), 1 + int(random() % 200));
        const RasterOp op = RasterOp(n % 3);
        // The second drawing keeps the picture, the third draws the kept one, the fourth
        // stretches it anew with what the picture's rows were found to hold.
        const struct {
            QRect target;
            bool keep;
        } drawings[] = {{target, true}, {target, true}, {target, true}, {elsewhere, false}};
        for (const auto& drawing : drawings) {
            QImage painted = base.copy(), ours = base.copy();
            {
                QPainter p(&painted);
                p.setCompositionMode(modes[n % 3]);
                p.drawImage(drawing.target, picture);
            }
            FigurePass pass(ours, kept);
            pass.blit(op, picture, drawing.target, drawing.keep ? Keep::WhileUsed : Keep::No);
            pass.run();
            if (ours != painted && ++mismatches <= 5)
                ADD_FAILURE() << "picture " << n << " " << picture.width() << "x"
                              << picture.height() << ", operation " << n % 3 << ", drawing "
                              << (&drawing - drawings) + 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
