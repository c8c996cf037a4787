// The installation run of a 2,000-file Data folder (its size count, the copy with a title
// and a bar step after every file, shortcuts) from the timer tick to the final title, the
// wait a user sees, against a plain `cp -r` of the same tree on the same file system,
// which is the floor: the run may take at most twice as long.

#include "autostart/autostartentry.h"
#include "installlayout/installlayout.h"
#include "platform/paths.h"
#include "setup/installerstate.h"
#include "setup/installprogress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace orv;
using namespace orv::setup;

namespace {

constexpr int Folders = 20;
constexpr int FilesPerFolder = 100;

void writeFile(const QString& path, qint64 size, char fill) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(size, fill)) != size)
        std::abort();
}

// Data as a release ships it, only bigger: the two programs at the top, then pictures of
// 2 to 30 KB in twenty folders, 16 KB on average, 32 MB in all.
void makeSource(const QString& data) {
    QDir().mkpath(data);
    writeFile(joinPath(data, ProgramFileName), 1 << 20, 'o');
    writeFile(joinPath(data, UninstallFileName), 1 << 19, 'u');
    for (int f = 0; f < Folders; ++f) {
        const QString folder = data + QStringLiteral("/Menu%1").arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < FilesPerFolder - (f == 0 ? 2 : 0); ++i)
            writeFile(folder + QStringLiteral("/picture%1.jpg").arg(i),
                      2048 + ((f * FilesPerFolder + i) * 7919) % (28 * 1024), char('a' + i % 26));
    }
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_InstallRun(benchmark::State& state) {
    QTemporaryDir tmp;
    const QString source = tmp.path() + QStringLiteral("/package");
    const QString data = source + QStringLiteral("/Data");
    makeSource(data);
    const qint64 bytes = folderSize(data);

    InstallProgress progress;
    installProgress = &progress;
    double runs = 0, floors = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh target each time, as a user's first installation has: file systems make
        // new files more slowly among many just deleted.
        ++round;
        const QString parent = tmp.path() + QStringLiteral("/programs%1").arg(round);
        const QString floorTarget = tmp.path() + QStringLiteral("/cp-target%1").arg(round);
        QDir().mkpath(parent);
        resetSetupState();
        installerState.SourceFolder = source;
        installerState.TargetParent = parent;
        progress.show();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        progress.runInstallation();
        runs += seconds(std::chrono::steady_clock::now() - start);

        state.PauseTiming();
        if (progress.windowTitle() != QStringLiteral("Инсталляция завершена"))
            state.SkipWithError("the run did not complete");
        progress.hide();
        // The floor, taken in turn with the run so that both see the same load.
        const auto cpStart = std::chrono::steady_clock::now();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), data, floorTarget}) != 0)
            state.SkipWithError("cp -r failed");
        floors += seconds(std::chrono::steady_clock::now() - cpStart);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["files"] = double(Folders * FilesPerFolder);
    state.counters["MB"] = double(bytes) / (1 << 20);
    state.counters["run_ms"] = runs / n * 1000;
    state.counters["floor_cp_r_ms"] = floors / n * 1000;
    state.counters["run_per_floor"] = runs / floors;
    state.counters["limit"] = 2.0;
    installProgress = nullptr;
    QDir(joinPath(shellFolder(QStringLiteral("Programs")), MenuFolderName)).removeRecursively();
}
BENCHMARK(BM_InstallRun)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
