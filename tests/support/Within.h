#pragma once

#include <poll.h>

#include <chrono>
#include <functional>

namespace orvane::testing {

// Asks `done` until it holds or `seconds` pass, every few milliseconds; its answer. For what
// another process does, which wakes no loop of the test's: the limit is a guard, not a
// measurement, and nothing waits that long when all is well.
inline bool within(double seconds, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::poll(nullptr, 0, 20);
    }
    return true;
}

} // namespace orvane::testing
