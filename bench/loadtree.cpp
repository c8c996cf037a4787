// Opening a profile and rebuilding the view as the user waits for them, in the whole
// program shown at 1920 x 1080 and 3840 x 2160: the table of a 117,187-object profile
// opened as the program opens it (beside SQLite's own scan of the same columns, with the
// resident memory of the process after 20 moves), and LoadTree with its redraw and the copy to the
// screen: warm; on a first visit (nothing of the view known: no pictogram decoded, none of
// its pictures kept, no folder looked at; the navigator's frames and masks stretched, as
// any earlier view leaves them); and as the first view after start (nothing kept at all).

#include "bench/common.h"
#include "bench/tablescan.h"
#include "shell/fractal.h"
#include "shell/spheretree.h"
#include "store/dataset.h"

#include <ctime>
#include <unistd.h>

using namespace orv;
using namespace orv::bench;

namespace {

// A complete tree seven steps deep: the root's six children, then five children each.
const QString Large = QStringLiteral("Bench117k");
constexpr int LargeObjects = 117187;
const QString Largest = QStringLiteral("Bench500k");
constexpr int LargestObjects = 500000;
const QString Small = QStringLiteral("Bench300");
constexpr int SmallObjects = 300;

enum Visit { Warm, FirstVisit, FirstAfterStart };

void prepare() {
    static bool done = false;
    if (done)
        return;
    prepareProgramFolder();
    ensureProfile(Large, LargeObjects);
    ensureProfile(Small, SmallObjects);
    done = true;
}

void BM_SqliteScan(benchmark::State& state) {
    prepare();
    runningProgram().open(Large, Sizes[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            scanWithSqlite(connectionStringOf(Large), "SELECT rowid, * FROM Main ORDER BY rowid"));
}

// The table alone: rows read, identifier index built, ready for the first lookup.
void BM_OpenTable(benchmark::State& state) {
    prepare();
    runningProgram().open(Large, Sizes[0]);
    timeAgainstFloor(state, "scan", scanFloorMs(connectionStringOf(Large)), [] {
        DataSet table;
        table.setConnection(connectionStringOf(Large));
        table.openTable();
        benchmark::DoNotOptimize(table.locate(QStringLiteral("ObjectID"), RootObjectID));
    });
}

// As the profile dialog's OK opens it: the table, then LoadTree of the root, drawn.
void BM_OpenProfile(benchmark::State& state) {
    prepare();
    const QSize size(int(state.range(0)), int(state.range(1)));
    runningProgram().open(Large, size);
    timeAgainstFloor(state, "scan", scanFloorMs(connectionStringOf(Large)), [] {
        navigatorWindow->OpenChosenProfile();
        RunningProgram::paint();
    });
    state.counters["objects"] = navigatorWindow->m_objects.recordCount();
    // The memory as the user meets it: after a while of moving, not right after the open;
    // read right after the last move, and again at rest, after the pause a user makes (the
    // program gives freed memory back once a view has rested).
    RunningProgram::moves(20);
    state.counters["resident_MB"] = residentMB();
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    state.counters["rest_MB"] = residentMB();
    state.counters["kept_MB"] = navigatorWindow->KeptDrawing.stretches.bytes() / 1048576.0;
}

// Starts the peak of the resident memory again from the present.
void resetResidentPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The 500,000-object profile opened as the OK of the profile dialog opens it, beside its scan,
// with the peak of the resident memory during each open against what stays after it.
void BM_OpenLargestProfile(benchmark::State& state) {
    prepare();
    ensureProfile(Largest, LargestObjects);
    runningProgram().open(Largest, Sizes[0]);
    double peakMB = 0;
    timeAgainstFloor(state, "scan", scanFloorMs(connectionStringOf(Largest)), [&] {
        resetResidentPeak();
        navigatorWindow->OpenChosenProfile();
        RunningProgram::paint();
        peakMB = std::max(peakMB, residentMB("VmHWM:"));
    });
    const double resident = residentMB();
    state.counters["resident_MB"] = resident;
    state.counters["peak_MB"] = peakMB;
    state.counters["x_resident"] = peakMB / resident;
    state.counters["objects"] = navigatorWindow->m_objects.recordCount();
}

void BM_LoadTree(benchmark::State& state) {
    prepare();
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int visit = int(state.range(2));
    runningProgram().open(state.range(3) == 1 ? Small : Large, size);
    timeAgainstFrameFloors(state, size, [&] {
        if (visit != Warm) {
            state.PauseTiming();
            navigatorWindow->ProfileCaches.pictures.clear();
            navigatorWindow->ProfileCaches.folders.forget();
            if (visit == FirstVisit)
                navigatorWindow->KeptDrawing.forgetViews(navigatorWindow->Pictures);
            else
                navigatorWindow->KeptDrawing.clear();
            state.ResumeTiming();
        }
        navigatorWindow->LoadTree(RootObjectID);
        RunningProgram::paint();
    });
    if (State.CurrentObjectID != RootObjectID || !View.RootSphere)
        state.SkipWithError("the view was not built");
    state.counters["objects"] = navigatorWindow->m_objects.recordCount();
    double area = 0;
    for (const QRect& r : navigatorWindow->m_canvas->LastPainted)
        area += double(r.width()) * r.height();
    state.counters["painted"] = area / (double(size.width()) * size.height());
}

// CPU time of this process and of the X server it started, in ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double serverCpuMs() {
    QFile children(QStringLiteral("/proc/self/task/%1/children").arg(getpid()));
    double ms = 0;
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& pid : children.readAll().split(' ')) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
        if (pid.trimmed().isEmpty() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name in brackets: state is field 3, utime and stime fields 14 and 15.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        ms += (f.value(11).toDouble() + f.value(12).toDouble()) * 1e3 / sysconf(_SC_CLK_TCK);
    }
    return ms;
}

// A move as the user meets it, from the pointer on a neighbour to the new view drawn: the
// 40 ms timer, the animated cursor playing and every event of the loop, in real time. The
// figure is the CPU the program spends on it (every thread), beside the fill floor; the X
// server's CPU is counted on its own.
void BM_MoveCpu(benchmark::State& state) {
    prepare();
    const QSize size(int(state.range(0)), int(state.range(1)));
    runningProgram().open(Large, size);
    NavigatorWindow& shell = *navigatorWindow;
    shell.ShowCursorFor(false);
    const double floorMs = fillFloorMs(size);
    double cpu = 0, server = 0;
    int k = 0;
    for (auto _ : state) {
        int direction = -1;
        while (direction < 0)
            direction = RunningProgram::direction(k++);
        const double cpu0 = processCpuMs(), server0 = serverCpuMs();
        View.AnimationStep = 0;
        View.ReturnDirection = oppositeDirection(direction);
        shell.m_moveTimer->start();
        while (shell.m_moveTimer->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        RunningProgram::paint();
        cpu += processCpuMs() - cpu0;
        server += serverCpuMs() - server0;
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = cpu / n;
    state.counters["fill_ms"] = floorMs;
    state.counters["x_fill"] = cpu / n / floorMs;
    if (onXServer())
        state.counters["server_cpu_ms"] = server / n;
}

} // namespace

// The profile is opened first, so its resident memory is not that of the runs before it.
BENCHMARK(BM_OpenProfile)
    ->Args({Sizes[0].width(), Sizes[0].height()})
    ->Args({Sizes[1].width(), Sizes[1].height()})
    ->Unit(benchmark::kMillisecond);
// Arguments: width, height, the visit (0 warm, 1 first visit, 2 first view after start), the
// small profile (1) or the large (0).
BENCHMARK(BM_LoadTree)
    ->Args({Sizes[0].width(), Sizes[0].height(), Warm, 1})
    ->Args({Sizes[0].width(), Sizes[0].height(), Warm, 0})
    ->Args({Sizes[0].width(), Sizes[0].height(), FirstVisit, 0})
    ->Args({Sizes[0].width(), Sizes[0].height(), FirstAfterStart, 0})
    ->Args({Sizes[1].width(), Sizes[1].height(), Warm, 0})
    ->Args({Sizes[1].width(), Sizes[1].height(), FirstVisit, 0})
    ->Args({Sizes[1].width(), Sizes[1].height(), FirstAfterStart, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveCpu)
    ->Args({Sizes[0].width(), Sizes[0].height()})
    ->Args({Sizes[1].width(), Sizes[1].height()})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargestProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);
