#pragma once
// Work done in a child process that is killed with SIGKILL part way through, as a power cut
// of the process would end it.

#include <chrono>
#include <functional>

namespace orv::test {

// Runs work in a child process. It is killed by this process after `delay`, or kills itself
// when it reaches journal point number `atPoint` (neither when negative). True when the
// child was killed; a child that ends by itself with an error fails the test.
bool runKilled(const std::function<void()>& work, std::chrono::microseconds delay, int atPoint);

} // namespace orv::test
