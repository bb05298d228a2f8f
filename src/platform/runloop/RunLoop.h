#pragma once

// The main thread's run loop: timers, tasks posted from any thread, file-descriptor watches and
// nested loops for modal UI. Everything that touches program state runs on it.

#include "platform/foundation/Date.h"
#include "platform/observe/Signal.h"
#include "platform/runloop/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform {

class RunLoop;
class SignificantTimeChange;
struct TimerState;
struct FdWatchState;

// A scheduled timer. Dropping the handle cancels the timer; cancelling or rescheduling it from
// inside its own handler is safe.
class Timer {
public:
    Timer() = default;
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void cancel();
    // True while the timer will still fire.
    bool isScheduled() const;
    // Moves a monotonic or boot-clock timer's next firing to `delay` seconds from now on its own
    // clock (a repeating timer keeps its interval from there).
    void reschedule(double delay);
    double interval() const;
    double tolerance() const;

private:
    friend class RunLoop;
    explicit Timer(std::shared_ptr<TimerState> state) : state_(std::move(state)) {}
    std::shared_ptr<TimerState> state_;
};

// A watched file descriptor. Dropping the handle stops the watch (the fd itself stays open).
class FdWatch {
public:
    FdWatch() = default;
    FdWatch(FdWatch&&) noexcept = default;
    FdWatch& operator=(FdWatch&& other) noexcept;
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;
    ~FdWatch();
    void cancel();
    bool isActive() const;

private:
    friend class RunLoop;
    explicit FdWatch(std::shared_ptr<FdWatchState> state) : state_(std::move(state)) {}
    std::shared_ptr<FdWatchState> state_;
};

class RunLoop {
public:
    virtual ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    virtual Clock& clock() = 0;

    // Fires once, `delay` seconds from now on the monotonic clock. `tolerance` lets the loop fire
    // up to that much later to save wake-ups.
    [[nodiscard]] Timer oneShot(double delay, std::function<void()> handler, double tolerance = 0);
    // Fires every `interval` seconds. A late timer fires once and skips the firings it missed.
    [[nodiscard]] Timer repeating(double interval, std::function<void()> handler, double tolerance = 0);
    // Fires once when the wall clock reaches `when` (calendar triggers): a clock that is set
    // forward past `when` fires it at once, one set back delays it.
    [[nodiscard]] Timer atWallTime(Date when, std::function<void()> handler);
    // Fires once, `delay` seconds from now on the boot clock, which keeps counting while the
    // machine sleeps: a timer that fell due during sleep fires as soon as the machine wakes, not
    // `delay` seconds of waking time later.
    [[nodiscard]] Timer oneShotOnBootClock(double delay, std::function<void()> handler);

    // The wall clock was set (a jump, not its steady running); wall timers were looked at again.
    Signal<> wallClockSet;
    // This loop's signal for "what today means may have changed" (made on first use).
    SignificantTimeChange& timeChanges();

    // Runs `task` on this loop's thread on a later turn. Callable from any thread.
    void post(std::function<void()> task);

    // Calls `handler` with the ready events (POLLIN, POLLOUT, POLLHUP…) whenever `fd` is ready.
    [[nodiscard]] FdWatch watch(int fd, short events, std::function<void(short)> handler);

    // Runs until `quit()`.
    virtual void run() = 0;
    virtual void quit() = 0;
    // A nested loop for modal UI: keeps timers, posts and watches running until `done()` is true.
    // Returns false when it cannot get there (a manual loop with nothing left to do).
    virtual bool runUntil(const std::function<bool()>& done) = 0;

    // How far the loop has come, for a thread that watches that it still answers (the hang
    // watchdog) without waking it: the turns it has begun, and whether it is now waiting for its
    // next event between two turns. Readable from any thread.
    std::uint64_t turnsBegun() const { return turnsBegun_.load(std::memory_order_acquire); }
    bool isWaiting() const { return waiting_.load(std::memory_order_acquire); }

    // The process's main loop, once one is installed.
    static RunLoop& main();
    static bool hasMain();
    static void setMain(RunLoop* loop);

protected:
    RunLoop();

    // For the concrete loops. Wall and boot-clock timers are mapped onto the monotonic clock through
    // the clock's current wall and boot time, so a clock that was set past a wall timer, or a
    // sleep past a boot-clock timer, makes it due at once.

    // Fires the earliest timer due at or before monotonic time `limit`; false when none is due.
    bool fireNextDueTimer(double limit);
    // Fires every timer that is due now (but not ones that become due while they run).
    int fireDueTimers();
    // The monotonic moment the earliest timer is due; with `withTolerance` the latest moment the
    // loop may wake for it.
    std::optional<double> nextDeadline(bool withTolerance = false) const;
    std::optional<Date> nextWallDeadline() const;
    bool hasTimers() const;
    // Runs the tasks posted so far (not the ones they post); returns how many ran.
    int drainPosted();
    bool hasPosted() const;
    // A post arrived from another thread: a sleeping loop must wake.
    virtual void wake() {}
    // A wall timer was added or removed.
    virtual void wallTimersChanged() {}
    std::optional<double> nextBootDeadline() const;
    // A boot-clock timer was added or removed.
    virtual void bootTimersChanged() {}

    // For the concrete loops: it waits for its next event now; a turn begins (the wait is over).
    void beginWaiting() { waiting_.store(true, std::memory_order_release); }
    void beginTurn() {
        turnsBegun_.fetch_add(1, std::memory_order_release);
        waiting_.store(false, std::memory_order_release);
    }

    std::vector<std::shared_ptr<FdWatchState>> activeWatches() const;
    static void dispatch(const std::shared_ptr<FdWatchState>& watch, short revents);

private:
    friend class Timer;
    friend class FdWatch;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<std::uint64_t> turnsBegun_{0};
    std::atomic<bool> waiting_{false};
    void fire(const std::shared_ptr<TimerState>& timer);
    void unschedule(TimerState& timer);
    void schedule(const std::shared_ptr<TimerState>& timer);
    void unwatch(FdWatchState& watch);
};

} // namespace orvane::platform
