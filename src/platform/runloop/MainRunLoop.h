#pragma once

#include "platform/runloop/RunLoop.h"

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
    void armWallTimer();
    void armBootTimer();

    Clock& clock_;
    int wakeFd_ = -1;
    int wallTimerFd_ = -1;
    int bootTimerFd_ = -1;
    bool quitRequested_ = false;
    int nesting_ = 0;
};

} // namespace orvane::platform
