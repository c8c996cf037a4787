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

TEST(RunPieces, FirstErrorReachesTheCallerOnceAllEndedAndTheRestIsSkipped) {
    // Piece 0 is the first taken and fails at once; every other piece takes a millisecond,
    // so running them all would take a second on the kept threads. Each case then runs a
    // whole round, which a failure left half-done would not.
    constexpr int count = 4000;
    for (const bool share : {true, false}) {
        std::atomic<int> ran{0}, running{0}, runningAtTheCaller{-1};
        try {
            RunPiecesIf(share, count, [&](int i) {
                ++running;
                ++ran;
                if (i == 0) {
                    --running;
                    throw FileError(QStringLiteral("piece 0"));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --running;
            });
            ADD_FAILURE() << "no error reached the caller, shared " << share;
        } catch (const FileError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("piece 0"));
            runningAtTheCaller = running.load();
        }
        EXPECT_EQ(runningAtTheCaller.load(), 0) << "pieces still running, shared " << share;
        if (share)
            EXPECT_LT(ran.load(), count / 2) << "the pieces after the error were not skipped";
        else
            EXPECT_EQ(ran.load(), 1) << "in turn, nothing runs after the failing piece";
        std::atomic<int> after{0};
        RunPiecesIf(share, 50, [&](int) { ++after; });
        EXPECT_EQ(after.load(), 50) << "shared " << share;
    }
}

} // namespace
