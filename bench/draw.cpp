// The navigator's drawing as the user waits for it, at 1920 x 1080 and 3840 x 2160: the
// view at rest and the frames of a move, each with its copy to the screen (the paint of
// the changed part into the window and its flush; on the X server until the server has
// done it), beside a plain fill of the canvas and the server's copy of a whole frame.

#include "bench/common.h"
#include "settings/settingsdialog.h"
#include "shell/fractal.h"

#include <QPainter>

using namespace orv;
using namespace orv::bench;

namespace {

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

// The full view of 187 spheres: every sphere has neighbours in every direction but the
// one it came from; with pictograms, or only with names (lettered).
std::unique_ptr<PSphere> fullTree(int level, int back, bool pictograms, int& count) {
    auto s = std::make_unique<PSphere>();
    s->Marked = count % 17 == 0;
    s->Name = QStringLiteral("Объект %1").arg(count);
    if (level >= 1 && pictograms)
        s->Pictogram = pictogram(level, count);
    ++count;
    if (level > 0)
        for (int i = 0; i < 6; ++i)
            if (i != back)
                s->Neighbours[size_t(i)] = fullTree(level - 1, (i + 3) % 6, pictograms, count);
    return s;
}

// The navigator at the size of the benchmark, showing the full view drawn at rest.
void showFullView(QSize size, bool pictograms) {
    prepareProgramFolder();
    ensureProfile(QStringLiteral("Bench187"), 187);
    runningProgram().open(QStringLiteral("Bench187"), size);
    int count = 0;
    View.RootSphere = fullTree(3, 6, pictograms, count);
    navigatorWindow->DrawAtRest();
    RunningProgram::paint();
}

void BM_Fill(benchmark::State& state) {
    QImage canvas(QSize(int(state.range(0)), int(state.range(1))), QImage::Format_RGB32);
    unsigned colour = 0;
    for (auto _ : state) {
        canvas.fill(QColor::fromRgb(0xff000000u | (++colour & 1)));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

// The share of the canvas that the last paint copied to the window.
double paintedShare(QSize size) {
    double area = 0;
    for (const QRect& r : navigatorWindow->m_canvas->LastPainted)
        area += double(r.width()) * r.height();
    return area / (double(size.width()) * size.height());
}

// The drawing and the copy to the screen, each timed on its own as well.
struct Split {
    QElapsedTimer clock;
    qint64 drawNs = 0, paintNs = 0;
    template <class Draw> void operator()(Draw&& draw) {
        clock.start();
        draw();
        drawNs += clock.nsecsElapsed();
        clock.start();
        RunningProgram::paint();
        paintNs += clock.nsecsElapsed();
    }
    void report(benchmark::State& state) const {
        state.counters["draw_ms"] = drawNs / 1e6 / double(state.iterations());
        state.counters["paint_ms"] = paintNs / 1e6 / double(state.iterations());
    }
};

// On the X server, its copy of the part of the window the last paint showed, flushed again
// as the paint flushed it: the floor of that frame's copy to the screen.
void reportChangedCopyFloor(benchmark::State& state) {
    const QRegion painted = navigatorWindow->m_canvas->LastPainted;
    if (!onXServer() || painted.isEmpty())
        return;
    QBackingStore* store = navigatorWindow->backingStore();
    state.counters["xcopy_changed_ms"] = medianMs(41, [&] {
        store->flush(painted, navigatorWindow->windowHandle());
        waitForServer();
    });
}

// The same view drawn again: only what differs from the screen is copied to it (painted:
// its share of the screen).
void BM_FrameAtRest(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    showFullView(size, state.range(2) == 1);
    navigatorWindow->m_canvas->LastPainted = QRegion();
    Split split;
    timeAgainstFrameFloors(state, size, [&] { split([] { navigatorWindow->DrawAtRest(); }); });
    split.report(state);
    state.counters["painted"] = paintedShare(size);
    state.counters["rects"] = navigatorWindow->m_canvas->LastPainted.rectCount();
}

// The same view drawn again after a picture menu closed over it: drawn whole, and on the X
// server compared with what the screen shows, so only the menu's tiles are copied.
void BM_FrameAfterMenu(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    showFullView(size, true);
    const QRect menu(size.width() / 2 - 100, size.height() / 2 - 100, 200, 200);
    Split split;
    timeAgainstFrameFloors(state, size, [&] {
        state.PauseTiming();
        navigatorWindow->m_canvas->DrawOther([&](QImage& canvas) {
            QPainter(&canvas).fillRect(menu, Qt::white);
            return menu;
        });
        navigatorWindow->Repaint();
        RunningProgram::paint();
        state.ResumeTiming();
        split([] { navigatorWindow->DrawAtRest(); });
    });
    split.report(state);
    state.counters["painted"] = paintedShare(size);
}

// One frame of a move, the frames of the moves in every direction in turn (the mean of
// them), the view at rest drawn between two moves as the program draws it.
void BM_MoveFrame(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    showFullView(size, true);
    int step = 0, direction = 0;
    Split split;
    timeAgainstFrameFloors(state, size, [&] {
        split([&] {
            View.AnimationStep = step;
            View.ReturnDirection = direction;
            navigatorWindow->onAnimationTick();
        });
        if (++step > AnimationSteps) {
            step = 0;
            direction = (direction + 1) % 6;
            state.PauseTiming();
            navigatorWindow->DrawAtRest();
            RunningProgram::paint();
            state.ResumeTiming();
        }
    });
    split.report(state);
    state.counters["painted"] = paintedShare(size);
    reportChangedCopyFloor(state);
    state.counters["kept_MB"] = navigatorWindow->KeptDrawing.stretches.bytes() / 1048576.0;
    navigatorWindow->DrawAtRest();
}

// The names over the pictograms of the full view at rest, beside the same frame without
// them as the floor: they may cost a tenth of it. The last argument: 1 a view new in every
// frame, as after a move (what was kept of the views is forgotten first, names and all);
// 0 the same view again, its spheres kept with their names.
void BM_NamesAtRest(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool anew = state.range(2) == 1;
    showFullView(size, true);
    QCheckBox* box = settingsDialog->m_namesOverPictogramsBox;
    const bool before = box->isChecked();
    const auto frame = [anew] {
        if (anew)
            navigatorWindow->KeptDrawing.forgetViews(navigatorWindow->Pictures);
        navigatorWindow->DrawAtRest();
        RunningProgram::paint();
    };
    // The floor as the figure is timed: the mean of a run of frames.
    box->setChecked(false);
    frame();
    QElapsedTimer clock;
    clock.start();
    constexpr int FloorFrames = 200;
    for (int i = 0; i < FloorFrames; ++i)
        frame();
    const double without = clock.nsecsElapsed() / 1e6 / FloorFrames;
    box->setChecked(true);
    frame();
    timeAgainstFloor(state, "without_names", without, frame);
    box->setChecked(before);
}

void sizes(benchmark::internal::Benchmark* b, bool withKind) {
    for (const QSize& s : Sizes)
        if (withKind) {
            b->Args({s.width(), s.height(), 1});
            b->Args({s.width(), s.height(), 0});
        } else {
            b->Args({s.width(), s.height()});
        }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Fill)->Apply([](auto* b) { sizes(b, false); });
// The last argument: 1 every sphere with a pictogram, 0 every sphere lettered with its name.
BENCHMARK(BM_FrameAtRest)->Apply([](auto* b) { sizes(b, true); });
BENCHMARK(BM_FrameAfterMenu)->Apply([](auto* b) { sizes(b, false); });
BENCHMARK(BM_MoveFrame)->Apply([](auto* b) { sizes(b, false); });
BENCHMARK(BM_NamesAtRest)->Apply([](auto* b) { sizes(b, true); });

} // namespace
