// A stretched picture kept as the runs of its rows that change the canvas: pictures full of
// the pixels that leave the canvas as it is (black under OR and XOR, white under AND,
// transparent under Over) and of black under AND, drawn again and again, combine as the
// painter combines them.

#include "raster/figurepass.h"
#include "tests/support/painterdraw.h"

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
    const QPainter::CompositionMode modes[4] = {
        QPainter::RasterOp_SourceOrDestination, QPainter::RasterOp_SourceAndDestination,
        QPainter::RasterOp_SourceXorDestination, QPainter::CompositionMode_SourceOver};
    KeptStore kept;
    int mismatches = 0;
    for (int n = 0; n < 80; ++n) {
        const bool over = n % 4 == 3;
        // Stretches of black, white and colour whose lengths cross the blocks of the runs;
        // under Over of transparent, opaque black and translucent colour as well.
        QImage picture(1 + int(random() % 200), 1 + int(random() % 60),
                       over ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width();) {
                const QRgb translucent =
                    qPremultiply(qRgba(int(random() % 256), int(random() % 256),
                                       int(random() % 256), int(random() % 256)));
                const QRgb kinds[5] = {0xff000000u, 0xffffffffu,
                                       QRgb(0xff000000u | (random() & 0xffffff)), 0u, translucent};
                const QRgb c = kinds[random() % (over ? 5 : 3)];
                for (int end = std::min(picture.width(), x + 1 + int(random() % 40)); x < end; ++x)
                    picture.setPixel(x, y, c);
            }
        const QRect target(int(random() % 400), int(random() % 300), 1 + int(random() % 240),
                           1 + int(random() % 100));
        // Beyond the canvas too: only what changes the visible part is read.
        const QRect elsewhere(int(random() % 800) - 100, int(random() % 500) - 100,
                              1 + int(random() % 400), 1 + int(random() % 200));
        const RasterOp op = RasterOp(n % 4);
        // The second drawing keeps the picture, the third draws the kept one, the fourth
        // stretches it anew with what the picture's rows were found to hold.
        const struct {
            QRect target;
            bool keep;
        } drawings[] = {{target, true}, {target, true}, {target, true}, {elsewhere, false}};
        for (const auto& drawing : drawings) {
            QImage painted = base.copy(), ours = base.copy();
            test::painterDraw(painted, modes[n % 4], picture, drawing.target);
            FigurePass pass(ours, kept);
            pass.blit(op, picture, drawing.target, drawing.keep ? Keep::WhileUsed : Keep::No);
            pass.run();
            if (ours != painted && ++mismatches <= 5)
                ADD_FAILURE() << "picture " << n << " " << picture.width() << "x"
                              << picture.height() << ", operation " << n % 4 << ", drawing "
                              << (&drawing - drawings) + 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
