// Pieces of work shared with the kept helper threads.

#include "platform/errors.h"
#include "platform/workers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace orv;

namespace {

TEST(RunPieces, EveryPieceRunsOnceAcrossTheThreadsRoundAfterRound) {
    // Many rounds, as frame after frame: a helper that missed a round or ran one twice shows
    // up as a count other than one.
    for (const int count : {0, 1, 2, 7, 300}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            RunPieces(count, [&](int i) { runs[size_t(i)].fetch_add(1); });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[size_t(i)].load(), 1) << count << " pieces, round " << round;
        }
    }
}

TEST(RunPieces, HelpersTakePartWhereThereAreCores) {
    if (PieceThreads() < 2)
        GTEST_SKIP() << "one core";
    std::mutex m;
    std::set<std::thread::id> seen;
    // Long enough pieces that the helpers wake before the caller has taken them all.
    RunPieces(64, [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard lock(m);
        seen.insert(std::this_thread::get_id());
    });
    EXPECT_GT(seen.size(), 1u);
}

TEST(RunPieces, FirstErrorReachesTheCallerAndTheNextRoundRunsWhole) {
    std::atomic<int> ran{0};
    EXPECT_THROW(RunPieces(100,
                           [&](int i) {
                               ++ran;
                               if (i == 3)
                                   throw FileError(QStringLiteral("Не удаётся прочитать файл."));
                           }),
                 FileError);
    EXPECT_LE(ran.load(), 100);
    std::atomic<int> after{0};
    RunPieces(50, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 50);
}

} // namespace
