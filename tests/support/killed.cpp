/*
 * Forks, runs the work in the child and judges its end by the wait status.
 */
#include "tests/support/killed.h"

#include "store/journal.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::test {

bool runKilled(const std::function<void()>& work, std::chrono::microseconds delay, int atPoint) {
    const pid_t child = ::fork();
    if (child == 0) {
        int points = 0;
        // Set after the fork, so the parent's hook is untouched.
        if (atPoint >= 0)
            JournaledChange::pointHook() = [&](const char*) {
                // Points count from 0: atPoint 2 kills at the third.
                if (points++ == atPoint)
                    ::raise(SIGKILL);
            };
        // An exception must not unwind into the child's copy of the test runner.
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(::testing::Test::HasFailure() ? 3 : 0);
    }
    if (delay.count() >= 0) {
        ::usleep(useconds_t(delay.count()));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << WEXITSTATUS(status);
    return WIFSIGNALED(status);
}

} // namespace orv::test
