// The check of a profile's invariants, which runs at every open: 117,187 objects within
// 50 ms, on the table the program has just opened, beside its floor: listing the profile
// folder's 117,187 entries, which the check cannot do without. And the table read with its
// check, beside SQLite's scan of the same columns.

#include "store/check.h"
#include "bench/common.h"
#include "bench/tablescan.h"
#include "store/dataset.h"

#include <dirent.h>

using namespace orv;
using namespace orv::bench;

namespace {

const QString Large = QStringLiteral("Bench117k");
constexpr int LargeObjects = 117187;

void BM_CheckProfile(benchmark::State& state) {
    prepareProgramFolder();
    ensureProfile(Large, LargeObjects);
    State.ProfileName = Large;
    State.DatabasePath = databasePathOf(Large);
    DataSet main;
    main.setConnection(connectionString());
    main.openTable();
    // The floor: the file system listing the profile folder, which the check must do once.
    const QByteArray folder = QFile::encodeName(profileFolder());
    const double listMs = medianMs(5, [&] {
        DIR* d = ::opendir(folder.constData());
        size_t n = 0;
        while (::readdir(d))
            ++n;
        ::closedir(d);
        benchmark::DoNotOptimize(n);
    });
    bool sound = true;
    timeAgainstFloor(state, "listing", listMs,
                     [&] { sound = CheckProfile(main, profileFolder()).empty() && sound; });
    state.counters["target_ms"] = 50;
    if (!sound)
        state.SkipWithError("the benchmark profile is not sound");
    state.counters["objects"] = main.recordCount();
}

// The table read with its check, as an open runs them: the listing started before the table
// is read, so it shares the two cores with the reading, then the check on the table just read.
// Both are timed together, beside SQLite's own scan of the same columns; table_ms and
// check_ms say how the time parts.
void BM_CheckAtOpen(benchmark::State& state) {
    prepareProgramFolder();
    ensureProfile(Large, LargeObjects);
    State.ProfileName = Large;
    State.DatabasePath = databasePathOf(Large);
    double tableMs = 0, checkMs = 0;
    bool sound = true;
    timeAgainstFloor(state, "scan", scanFloorMs(connectionString()), [&] {
        DataSet main;
        main.setConnection(connectionString());
        QElapsedTimer t;
        t.start();
        FolderListing listing(profileFolder());
        main.openTable();
        tableMs += t.nsecsElapsed() / 1e6;
        t.restart();
        sound = CheckProfile(main, listing).empty() && sound;
        checkMs += t.nsecsElapsed() / 1e6;
    });
    const double n = double(state.iterations());
    state.counters["table_ms"] = tableMs / n;
    state.counters["check_ms"] = checkMs / n;
    state.counters["target_x_scan"] = 2;
    if (!sound)
        state.SkipWithError("the benchmark profile is not sound");
}

} // namespace

BENCHMARK(BM_CheckProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAtOpen)->Unit(benchmark::kMillisecond);
