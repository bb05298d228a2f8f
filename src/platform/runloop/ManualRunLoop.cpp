#include "platform/runloop/ManualRunLoop.h"

#include "platform/runloop/RunLoopState.h"

#include <poll.h>

namespace orvane::platform {

ManualRunLoop::ManualRunLoop() = default;
ManualRunLoop::ManualRunLoop(Date start) : clock_(start) {}

void ManualRunLoop::setNow(Date wall) {
    clock_.setNow(wall);
    // The system tells of a set clock on the loop's next turn.
    post([this] { wallClockSet.emit(); });
}

void ManualRunLoop::runUntilIdle() {
    // Bounded so that a task that keeps posting itself cannot hang a test.
    for (int round = 0; round < 10000; ++round) {
        beginTurn();
        int work = drainPosted();
        work += fireDueTimers();
        work += pollWatches();
        if (work == 0) return;
    }
}

void ManualRunLoop::advance(double seconds) {
    double target = clock_.monotonic() + (seconds > 0 ? seconds : 0);
    runUntilIdle();
    while (true) {
        auto due = nextDeadline();
        if (!due || *due > target) break;
        double step = *due - clock_.monotonic();
        if (step > 0) clock_.advance(step);
        fireNextDueTimer(clock_.monotonic());
        runUntilIdle();
    }
    double rest = target - clock_.monotonic();
    if (rest > 0) clock_.advance(rest);
    runUntilIdle();
}

bool ManualRunLoop::runUntil(const std::function<bool()>& done) {
    double limit = clock_.monotonic() + 86400;
    while (!done()) {
        runUntilIdle();
        if (done()) break;
        auto due = nextDeadline();
        if (!due || *due > limit) return false;
        advance(std::max(*due - clock_.monotonic(), 0.0));
    }
    return true;
}

void ManualRunLoop::run() {
    quitRequested_ = false;
    runUntil([this] { return quitRequested_; });
}

int ManualRunLoop::pollWatches() {
    auto watches = activeWatches();
    if (watches.empty()) return 0;
    std::vector<pollfd> fds;
    for (const auto& w : watches) fds.push_back({w->fd, w->events, 0});
    if (poll(fds.data(), fds.size(), 0) <= 0) return 0;
    int dispatched = 0;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        if (fds[i].revents != 0) {
            dispatch(watches[i], fds[i].revents);
            ++dispatched;
        }
    }
    return dispatched;
}

} // namespace orvane::platform
