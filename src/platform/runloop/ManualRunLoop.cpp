#include "platform/runloop/ManualRunLoop.h"

#include "platform/runloop/RunLoopState.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane::platform {

ManualRunLoop::ManualRunLoop() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
ManualRunLoop::ManualRunLoop(Date start) : clock_(start), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ManualRunLoop::~ManualRunLoop() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ManualRunLoop::wake() {
    // Only a waiting thread needs the write: a loop turned by hand finds its posts on its next turn.
    if (!waiting_.load()) return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

bool ManualRunLoop::waitForWork(double seconds) {
    // Said before the posts are looked at: a post made after the look finds it said, and wakes.
    waiting_.store(true);
    if (hasPosted()) {
        waiting_.store(false);
        return true;
    }
    auto watches = activeWatches();
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& w : watches) fds.push_back({w->fd, w->events, 0});
    double ms = std::ceil(std::clamp(seconds, 0.0, 86400.0) * 1000);
    int ready = ::poll(fds.data(), fds.size(), wakeFd_ >= 0 ? int(ms) : 0);
    waiting_.store(false);
    std::uint64_t count = 0;
    if (fds[0].revents != 0) [[maybe_unused]] auto read = ::read(wakeFd_, &count, sizeof count);
    return ready > 0 || hasPosted();
}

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
