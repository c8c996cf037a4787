// The navigator's drawing on a full figure (187 spheres, every one with pictograms) at
// 1920 x 1080: the view at rest and one frame of the move animation.

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "shell/fractal.h"
#include "shell/navigation.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace orv;

namespace {

NavigatorPictures loadPictures() {
    const QString data = test::generatedDataFolder();
    NavigatorPictures p;
    for (int m = 0; m <= 1; ++m)
        for (int l = 0; l <= 3; ++l)
            p.FrameImages[m][l] =
                readJpeg(joinPath(data, QStringLiteral("frame%1%2.jpg").arg(m).arg(l)));
    for (int l = 1; l <= 3; ++l)
        p.MaskImages[l] = readJpeg(joinPath(data, QStringLiteral("Clear%1.jpg").arg(l)));
    return p;
}

// A painted pictogram, so the XOR has something other than one colour to combine.
QImage pictogram(int level, int seed) {
    static const QSize sizes[4] = {{0, 0}, {43, 33}, {130, 100}, {391, 299}};
    QImage img(sizes[level], QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 37) % 360, 200, 230));
    QPainter p(&img);
    p.setBrush(QColor::fromHsv((seed * 37 + 180) % 360, 255, 120));
    p.drawEllipse(img.rect().adjusted(img.width() / 4, img.height() / 4, -img.width() / 4,
                                      -img.height() / 4));
    return img;
}

// The full view: every sphere has neighbours in every direction but the one it came from.
std::unique_ptr<PSphere> fullTree(int level, int back, int& count) {
    auto s = std::make_unique<PSphere>();
    s->Marked = count % 17 == 0;
    if (level >= 1)
        s->Pictogram = pictogram(level, count);
    ++count;
    if (level > 0)
        for (int i = 0; i < 6; ++i)
            if (i != back)
                s->Neighbours[size_t(i)] = fullTree(level - 1, (i + 3) % 6, count);
    return s;
}

struct Scene {
    NavigatorPictures pictures = loadPictures();
    int spheres = 0;
    std::unique_ptr<PSphere> root = fullTree(3, 6, spheres);
    QImage canvas{QSize(1920, 1080), QImage::Format_RGB32};
    double sx = 1920 / 1280.0, sy = 1080 / 960.0;
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_DrawAtRest(benchmark::State& st) {
    Scene& s = scene();
    for (auto _ : st) {
        DrawAtRest(s.canvas, s.pictures, s.sx, s.sy, s.root.get());
        benchmark::DoNotOptimize(s.canvas.constBits());
    }
    st.counters["spheres"] = s.spheres;
}
BENCHMARK(BM_DrawAtRest)->Unit(benchmark::kMillisecond);

void BM_MoveFrame(benchmark::State& st) {
    Scene& s = scene();
    const int step = int(st.range(0));
    for (auto _ : st) {
        DrawMoveFrame(s.canvas, s.pictures, s.sx, s.sy, step, 3, s.root.get());
        benchmark::DoNotOptimize(s.canvas.constBits());
    }
}
BENCHMARK(BM_MoveFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
