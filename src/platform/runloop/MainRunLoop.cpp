#include "platform/runloop/MainRunLoop.h"

#include "platform/runloop/RunLoopState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvane::platform {

MainRunLoop::MainRunLoop(Clock& clock) : clock_(clock) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    wallTimerFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    bootTimerFd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wakeFd_ < 0 || wallTimerFd_ < 0 || bootTimerFd_ < 0) throw std::runtime_error("cannot create the run loop's descriptors");
}

MainRunLoop::~MainRunLoop() {
    if (wakeFd_ >= 0) close(wakeFd_);
    if (wallTimerFd_ >= 0) close(wallTimerFd_);
    if (bootTimerFd_ >= 0) close(bootTimerFd_);
}

void MainRunLoop::wake() {
    if (turnThread_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return;
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can go wrong here.
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

void MainRunLoop::wallTimersChanged() { armWallTimer(); }
void MainRunLoop::bootTimersChanged() { armBootTimer(); }

namespace {
// An absolute timer setting for `seconds` on the timer's clock; none disarms it.
itimerspec absoluteTime(std::optional<double> seconds) {
    itimerspec spec{};
    if (seconds) {
        double at = std::isfinite(*seconds) ? std::min(*seconds, 1e15) : 1;
        if (at < 1) at = 1;  // already due: any moment in the past fires at once
        spec.it_value.tv_sec = static_cast<time_t>(std::floor(at));
        spec.it_value.tv_nsec = static_cast<long>((at - std::floor(at)) * 1e9);
    }
    return spec;
}
} // namespace

void MainRunLoop::armBootTimer() {
    itimerspec spec = absoluteTime(nextBootDeadline());
    timerfd_settime(bootTimerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void MainRunLoop::armWallTimer(bool force) {
    auto next = nextWallDeadline();
    std::optional<double> at = next ? std::optional<double>(next->unixSeconds()) : std::nullopt;
    // Setting it costs a system call on every turn of the loop, and the deadline rarely moves.
    if (!force && armedWall_ && *armedWall_ == at) return;
    armedWall_ = at;
    itimerspec spec = absoluteTime(at);
    // Cancel-on-set makes a read fail with ECANCELED when the clock is set, so we re-arm.
    timerfd_settime(wallTimerFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

bool MainRunLoop::runOnce(double maxWait) {
    if (quitRequested_) return false;
    // Nested turns (a modal loop inside a task) run on the same thread.
    struct TurnScope {
        std::atomic<std::thread::id>& slot;
        std::thread::id outer;
        explicit TurnScope(std::atomic<std::thread::id>& s) : slot(s), outer(s.exchange(std::this_thread::get_id())) {}
        ~TurnScope() { slot.store(outer); }
    } turn(turnThread_);

    int timeoutMs = -1;
    if (hasPosted()) {
        timeoutMs = 0;
    } else if (auto deadline = nextDeadline(/*withTolerance=*/true)) {
        double wait = *deadline - clock_.monotonic();
        timeoutMs = wait <= 0 ? 0 : static_cast<int>(std::min(std::ceil(wait * 1000.0), 86400000.0));
    }
    if (maxWait >= 0) {
        int cap = static_cast<int>(std::ceil(maxWait * 1000.0));
        if (timeoutMs < 0 || cap < timeoutMs) timeoutMs = cap;
    }

    auto watches = activeWatches();
    std::vector<pollfd> fds;
    fds.reserve(watches.size() + 3);
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({wallTimerFd_, POLLIN, 0});
    fds.push_back({bootTimerFd_, POLLIN, 0});
    for (const auto& w : watches) fds.push_back({w->fd, w->events, 0});

    if (timeoutMs != 0) beginWaiting();
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    beginTurn();
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed in the run loop");

    if (ready > 0 && (fds[0].revents & POLLIN)) {
        std::uint64_t count;
        [[maybe_unused]] auto n = read(wakeFd_, &count, sizeof count);
    }
    bool wallTimerRang = ready > 0 && (fds[1].revents & POLLIN);
    bool clockWasSet = false;
    if (wallTimerRang) {
        std::uint64_t expirations;
        // ECANCELED: the clock was set; the wall timers are re-evaluated below either way.
        clockWasSet = read(wallTimerFd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
    }
    if (ready > 0 && (fds[2].revents & POLLIN)) {
        std::uint64_t expirations;
        [[maybe_unused]] auto n = read(bootTimerFd_, &expirations, sizeof expirations);
    }

    fireDueTimers();
    armWallTimer(wallTimerRang);
    if (clockWasSet) wallClockSet.emit();
    if (ready > 0) {
        for (std::size_t i = 0; i < watches.size(); ++i) {
            short revents = fds[i + 3].revents;
            if (revents != 0) dispatch(watches[i], revents);
        }
    }
    drainPosted();
    return !quitRequested_;
}

void MainRunLoop::run() {
    quitRequested_ = false;
    armWallTimer(true);
    armBootTimer();
    while (runOnce()) {}
}

void MainRunLoop::quit() {
    quitRequested_ = true;
    wake();
}

bool MainRunLoop::runUntil(const std::function<bool()>& done) {
    ++nesting_;
    while (!done()) {
        if (!runOnce()) break;
    }
    --nesting_;
    return done();
}

} // namespace orvane::platform
