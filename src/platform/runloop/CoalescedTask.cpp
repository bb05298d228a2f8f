#include "platform/runloop/CoalescedTask.h"

#include "platform/runloop/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace orvane::platform {

struct CoalescedTask::State {
    RunLoop& loop;
    std::function<void()> task;
    const double spacing;
    const double longestSpacing;
    std::atomic<bool> requested{false};
    std::atomic<bool> alive{true};
    // On the loop's thread only.
    std::optional<double> lastRun;
    double currentSpacing;
    Timer wait;

    State(RunLoop& l, std::function<void()> t, double s, double longest)
        : loop(l), task(std::move(t)), spacing(s), longestSpacing(std::max(s, longest)), currentSpacing(s) {}

    void due() {
        if (!alive) return;
        double now = loop.clock().monotonic();
        // Asked again within the shortest spacing of a run: a storm, which waits its turn.
        if (lastRun && now - *lastRun < spacing) {
            if (!wait.isScheduled()) wait = loop.oneShot(*lastRun + currentSpacing - now, [this] { run(true); });
            return;
        }
        run(false);
    }
    void run(bool waited) {
        if (!alive) return;
        // Asked again while it runs: that asks for a later run, with what has changed by then.
        requested = false;
        // A storm goes on, however many of its requests were heard (a caller may stop listening
        // until the run, which then takes in what it missed).
        currentSpacing = waited ? std::min(currentSpacing * 2, longestSpacing) : spacing;
        lastRun = loop.clock().monotonic();
        task();
    }
};

CoalescedTask::CoalescedTask(RunLoop& loop, std::function<void()> task, double spacing, double longestSpacing)
    : state_(std::make_shared<State>(loop, std::move(task), spacing, longestSpacing)) {}

CoalescedTask::~CoalescedTask() {
    state_->alive = false;
    state_->wait.cancel();
}

void CoalescedTask::request() {
    // Once a run is due, a request costs no more than this.
    if (state_->requested.exchange(true)) return;
    state_->loop.post([state = state_] { state->due(); });
}

} // namespace orvane::platform
