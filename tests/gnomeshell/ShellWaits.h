#pragma once

// What the tests under the real GNOME Shell share: how long they wait for the shell, and how.

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <functional>

namespace orvane::testing {

// Generous: the shell draws with the CPU here, on a machine other builds keep busy. Nothing waits
// this long when all is well; each wait ends as soon as what it waits for is there.
constexpr double shellPatience = 60;

// Runs `done` until it holds or `seconds` pass, looking every few milliseconds; its answer.
inline bool within(double seconds, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::poll(nullptr, 0, 20);
    }
    return true;
}

// Windows go away while the tests look at them: a request about one that is gone is no fault.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace orvane::testing
