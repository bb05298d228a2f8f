#pragma once

#include "platform/runloop/RunLoop.h"

#include <atomic>
#include <optional>
#include <thread>

namespace orvane::platform {

// The real loop: sleeps in poll until a timer is due, a task is posted (eventfd), a watched fd is
// ready, or the wall clock reaches a wall timer (timerfd on CLOCK_REALTIME, re-armed whenever the
// clock is set), or the boot clock reaches a boot-clock timer (timerfd on CLOCK_BOOTTIME, which
// keeps counting through suspend, so such a timer wakes the loop right after resume).
class MainRunLoop final : public RunLoop {
public:
    explicit MainRunLoop(Clock& clock = SystemClock::shared());
    ~MainRunLoop() override;

    Clock& clock() override { return clock_; }
    void run() override;
    void quit() override;
    bool runUntil(const std::function<bool()>& done) override;

    // One turn: wait at most `maxWait` seconds (negative waits as long as needed), then handle
    // whatever is ready. Returns false once quit was requested.
    bool runOnce(double maxWait = -1);

private:
    void wake() override;
    void wallTimersChanged() override;
    void bootTimersChanged() override;
    // Sets the wall timer to the earliest wall deadline; unchanged, it is left alone unless
    // `force` (the timer fired or was cancelled by a change of the clock).
    void armWallTimer(bool force = false);
    void armBootTimer();

    Clock& clock_;
    int wakeFd_ = -1;
    int wallTimerFd_ = -1;
    int bootTimerFd_ = -1;
    bool quitRequested_ = false;
    int nesting_ = 0;
    // The thread inside a turn, if any: what it posts is run before the loop sleeps again, so
    // its posts need not wake the loop.
    std::atomic<std::thread::id> turnThread_{};
    // What the wall timer is set to (unix seconds; none while disarmed); unknown before the first setting.
    std::optional<std::optional<double>> armedWall_;
};

} // namespace orvane::platform
