#pragma once

#include "platform/foundation/Date.h"

namespace orvane::platform {

// Every source of time the program reads. Code asks a Clock; tests own a FakeClock.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time; can jump when the user or the network sets the clock.
    virtual Date now() const = 0;
    // Seconds on a clock that never jumps and stops while the machine sleeps (timers, watchdog).
    virtual double monotonic() const = 0;
    // Seconds since boot, counting sleep.
    virtual double boot() const = 0;
};

class SystemClock final : public Clock {
public:
    static SystemClock& shared();
    Date now() const override;
    double monotonic() const override;
    double boot() const override;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start = Date(800000000.0), double monotonicStart = 1000.0);

    Date now() const override { return wall_; }
    double monotonic() const override { return monotonic_; }
    double boot() const override { return boot_; }

    // Moves all three clocks forward together. ManualRunLoop::advance does this while it fires
    // timers; call it directly only where no loop is involved.
    void advance(double seconds);
    // The wall clock jumps (set by the user); monotonic and boot time stay.
    void setNow(Date wall) { wall_ = wall; }
    // The machine slept: wall and boot time move, monotonic time does not.
    void sleep(double seconds);

private:
    Date wall_;
    double monotonic_;
    double boot_;
};

} // namespace orvane::platform
