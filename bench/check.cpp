// The check of a profile's invariants, which runs at every open: 117,187 objects within
// 50 ms, on the table the program has just opened.

#include "bench/common.h"
#include "store/check.h"
#include "store/dataset.h"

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
    bool sound = true;
    timeAgainstFloor(state, "target", 50, [&] {
        sound = CheckProfile(main, profileFolder()).empty() && sound;
    });
    if (!sound)
        state.SkipWithError("the benchmark profile is not sound");
    state.counters["objects"] = main.recordCount();
}

} // namespace

BENCHMARK(BM_CheckProfile)->Unit(benchmark::kMillisecond);
