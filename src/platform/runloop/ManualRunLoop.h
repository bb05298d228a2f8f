#pragma once

#include "platform/runloop/RunLoop.h"

#include <atomic>

namespace orvane::platform {

// The loop tests drive: nothing happens until the test says `advance(dt)`, which fires the due
// timers in time order with the clock set to each one's due time, running the posted tasks after
// each. Wall timers fire when the fake wall clock reaches them. An hour of timer behaviour runs in
// a millisecond, with no sleeps.
class ManualRunLoop final : public RunLoop {
public:
    ManualRunLoop();
    explicit ManualRunLoop(Date start);
    ~ManualRunLoop() override;

    FakeClock& clock() override { return clock_; }
    FakeClock& fakeClock() { return clock_; }

    void advance(double seconds);
    // Runs posted tasks (and timers already due) until nothing is left that needs no time.
    void runUntilIdle();
    // The machine slept for `seconds`: the wall clock jumps, nothing fires until the next advance.
    void sleep(double seconds) { clock_.sleep(seconds); }
    // The wall clock is set; wall timers that it passes fire, and `wallClockSet` is emitted, on
    // the next advance or runUntilIdle.
    void setNow(Date wall);

    // Runs posts and due timers, then advances to the next timer, until `done()`; false when
    // there is nothing left to run and `done()` is still false. Never advances more than a day.
    bool runUntil(const std::function<bool()>& done) override;
    void run() override;
    void quit() override { quitRequested_ = true; }

    // Polls the watched descriptors without waiting and dispatches the ready ones.
    int pollWatches();

    // Sleeps until there is work for the loop (a watched descriptor is ready, or another thread
    // posts a task), for at most `seconds` of real time; runs nothing and leaves the clock where
    // it is. True when there is work. A test that waits for another process or thread waits here
    // between turns, rather than turning the loop as fast as it can and taking the core that the
    // other side needs.
    bool waitForWork(double seconds);
    // Whether a thread waits in `waitForWork` now. Readable from any thread.
    bool isWaitingForWork() const { return waiting_.load(); }

private:
    void wake() override;

    FakeClock clock_;
    bool quitRequested_ = false;
    // Written by a post while a thread waits for work, which wakes it.
    int wakeFd_ = -1;
    std::atomic<bool> waiting_{false};
};

} // namespace orvane::platform
