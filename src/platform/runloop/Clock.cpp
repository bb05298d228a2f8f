/*
 * Reads the kernel's clocks as seconds in a double, and keeps a hand-driven clock that moves only
 * when told to.
 */
#include "platform/runloop/Clock.h"

#include <time.h>

namespace orvane::platform {

namespace {
double readClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    // 12 s and 500000000 ns give 12.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
} // namespace

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

Date SystemClock::now() const { return Date::fromUnixSeconds(readClock(CLOCK_REALTIME)); }
double SystemClock::monotonic() const { return readClock(CLOCK_MONOTONIC); }
double SystemClock::boot() const { return readClock(CLOCK_BOOTTIME); }

// Boot time starts equal to monotonic time, so the gap between them is the total passed to
// `sleep`.
FakeClock::FakeClock(Date start, double monotonicStart)
    : wall_(start), monotonic_(monotonicStart), boot_(monotonicStart) {}

void FakeClock::advance(double seconds) {
    wall_ += seconds;
    monotonic_ += seconds;
    boot_ += seconds;
}

void FakeClock::sleep(double seconds) {
    wall_ += seconds;
    boot_ += seconds;
}

} // namespace orvane::platform
