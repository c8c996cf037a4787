// The check of a profile's invariants, which runs at every open: 117,187 objects within
// 50 ms, on the table the program has just opened, beside its floor: listing the profile
// folder's 117,187 entries, which the check cannot do without.

#include "bench/common.h"
#include "store/check.h"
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
    timeAgainstFloor(state, "listing", listMs, [&] {
        sound = CheckProfile(main, profileFolder()).empty() && sound;
    });
    state.counters["target_ms"] = 50;
    if (!sound)
        state.SkipWithError("the benchmark profile is not sound");
    state.counters["objects"] = main.recordCount();
}

} // namespace

BENCHMARK(BM_CheckProfile)->Unit(benchmark::kMillisecond);
