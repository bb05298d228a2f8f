#pragma once

// A task that runs once on a later turn of a run loop however often it is asked for meanwhile:
// notices from other programs (a desktop setting changed, a time zone file touched) can come in
// storms of thousands a second, and each would otherwise cost a whole apply on the main loop and
// keep it from anything else, quitting included. A request after a quiet spell of `spacing` runs
// on the next turn. One that comes sooner after the last run is a storm's: it waits for the
// spacing, which doubles with each run while the storm goes on, up to `longestSpacing`, so that a
// storm costs a run every so often; the first request after a quiet spell brings it back to
// `spacing`. The last request is always followed by a run, and once a run is due a request costs
// no more than noting it.

#include <functional>
#include <memory>

namespace orvane::platform {

class RunLoop;

class CoalescedTask {
public:
    CoalescedTask(RunLoop& loop, std::function<void()> task, double spacing = 0, double longestSpacing = 0);
    // Nothing runs once it is gone. Main thread (the loop's) only.
    ~CoalescedTask();
    CoalescedTask(const CoalescedTask&) = delete;
    CoalescedTask& operator=(const CoalescedTask&) = delete;

    // Callable from any thread.
    void request();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace orvane::platform
