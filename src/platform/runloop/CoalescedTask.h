#pragma once

// A task that runs once on a later turn of a run loop however often it is asked for meanwhile:
// notices from other programs (a desktop setting changed, a time zone file touched) can come in
// storms of thousands a second, and each would otherwise cost a whole apply on the main loop and
// keep it from anything else, quitting included. A request after a quiet spell runs on the next
// turn; one that comes sooner than `spacing` after the last run waits until then. While many
// requests keep coming the spacing doubles with each run, up to `longestSpacing`, so that a storm
// that goes on costs a run every so often; the first run that finds a single request again, or a
// quiet spell, brings it back to `spacing`. The last request is always followed by a run.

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
