/*
 * Keeps a loop's timers, descriptor watches and posted tasks, and leaves the clock and the waiting
 * to a concrete loop. Timer and watch states are shared between the loop's lists and the handles,
 * so either side may go first. Scheduling appends a timer to the list; firing takes it off, puts a
 * repeating one back with its next time, and then runs the handler. A mutex guards the posted
 * tasks, while the timers and watches have no lock and belong to the loop's thread.
 */
#include "platform/runloop/RunLoop.h"

#include "platform/runloop/SignificantTimeChange.h"

#include "platform/runloop/RunLoopState.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace orvane::platform {

namespace {
// Not owned: whoever installs a loop keeps it alive, and the loop's destructor clears this
// pointer.
RunLoop* mainLoop = nullptr;
// Repeating timers faster than this would starve the loop.
constexpr double minimumInterval = 1e-4;

// NaN, infinite and negative delays all become 0, so an infinite delay means due at once, not
// never.
double sanitizedDelay(double delay) { return std::isfinite(delay) && delay > 0 ? delay : 0; }
} // namespace

struct RunLoop::Impl {
    std::vector<std::shared_ptr<TimerState>> timers;
    std::vector<std::shared_ptr<FdWatchState>> watches;
    // Each scheduling takes a new number, which orders timers due at the same moment and shows
    // that a timer was rescheduled since it was last looked at.
    std::uint64_t nextSequence = 1;

    // Guards `posted` and `nextPostNumber`, which any thread may reach through `post`. Never held
    // while a task runs.
    std::mutex postMutex;
    // Numbered as they arrive, so a drain knows which tasks were there when it began.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> posted;
    std::uint64_t nextPostNumber = 0;
    std::unique_ptr<SignificantTimeChange> timeChanges;
};

// MARK: Timer and FdWatch handles

Timer& Timer::operator=(Timer&& other) noexcept {
    // Without this test a self-move would cancel the timer and lose its state.
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

Timer::~Timer() { cancel(); }

void Timer::cancel() {
    // A one-shot that has fired is no longer scheduled, and a destroyed loop has set `loop` to
    // null; both cases only drop the state.
    if (state_ && state_->loop && state_->scheduled) state_->loop->unschedule(*state_);
    state_.reset();
}

bool Timer::isScheduled() const { return state_ && state_->loop && state_->scheduled; }

void Timer::reschedule(double delay) {
    // A wall timer has a date rather than a delay, so it is left as it is. A one-shot that has
    // fired can be armed again here, because its handle still holds the state.
    if (!state_ || !state_->loop || state_->isWall) return;
    RunLoop* loop = state_->loop;
    // `schedule` appends without looking for an earlier entry, so a timer left in the list would
    // be there twice.
    if (state_->scheduled) loop->unschedule(*state_);
    if (state_->isBoot) state_->bootFireAt = loop->clock().boot() + sanitizedDelay(delay);
    else state_->fireAt = loop->clock().monotonic() + sanitizedDelay(delay);
    loop->schedule(state_);
}

double Timer::interval() const { return state_ ? state_->interval : 0; }
double Timer::tolerance() const { return state_ ? state_->tolerance : 0; }

FdWatch& FdWatch::operator=(FdWatch&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

FdWatch::~FdWatch() { cancel(); }

void FdWatch::cancel() {
    if (state_ && state_->loop && state_->active) state_->loop->unwatch(*state_);
    state_.reset();
}

bool FdWatch::isActive() const { return state_ && state_->loop && state_->active; }

// MARK: RunLoop

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}

SignificantTimeChange& RunLoop::timeChanges() {
    // Made on demand because its constructor reads `clock()`, which is still pure virtual while
    // the RunLoop constructor runs.
    if (!impl_->timeChanges) impl_->timeChanges = std::make_unique<SignificantTimeChange>(*this);
    return *impl_->timeChanges;
}

RunLoop::~RunLoop() {
    // It holds timers and a watch of this loop.
    impl_->timeChanges.reset();
    // Handles may outlive the loop; with `loop` null their cancel and reschedule no longer reach
    // it.
    for (auto& timer : impl_->timers) {
        timer->scheduled = false;
        timer->loop = nullptr;
    }
    for (auto& watch : impl_->watches) {
        watch->active = false;
        watch->loop = nullptr;
    }
    if (mainLoop == this) mainLoop = nullptr;
}

RunLoop& RunLoop::main() {
    if (!mainLoop) throw std::logic_error("no main run loop is installed");
    return *mainLoop;
}
bool RunLoop::hasMain() { return mainLoop != nullptr; }
void RunLoop::setMain(RunLoop* loop) { mainLoop = loop; }

Timer RunLoop::oneShot(double delay, std::function<void()> handler, double tolerance) {
    auto state = std::make_shared<TimerState>();
    state->loop = this;
    state->fireAt = clock().monotonic() + sanitizedDelay(delay);
    state->tolerance = sanitizedDelay(tolerance);
    state->handler = std::move(handler);
    schedule(state);
    return Timer(state);
}

Timer RunLoop::repeating(double interval, std::function<void()> handler, double tolerance) {
    auto state = std::make_shared<TimerState>();
    state->loop = this;
    // An interval of 0 or NaN ends up as the minimum, so `interval` is above 0 for a repeating
    // timer, which is how `fire` recognises one.
    state->interval = std::max(sanitizedDelay(interval), minimumInterval);
    state->fireAt = clock().monotonic() + state->interval;
    state->tolerance = sanitizedDelay(tolerance);
    state->handler = std::move(handler);
    schedule(state);
    return Timer(state);
}

Timer RunLoop::atWallTime(Date when, std::function<void()> handler) {
    auto state = std::make_shared<TimerState>();
    state->loop = this;
    state->isWall = true;
    // A date that is not finite counts as now, so the timer is due at once.
    state->wallFireAt = when.isFinite() ? when : clock().now();
    state->handler = std::move(handler);
    schedule(state);
    // Called once the timer is listed, so an override that asks `nextWallDeadline` already sees
    // it.
    wallTimersChanged();
    return Timer(state);
}

Timer RunLoop::oneShotOnBootClock(double delay, std::function<void()> handler) {
    auto state = std::make_shared<TimerState>();
    state->loop = this;
    state->isBoot = true;
    state->bootFireAt = clock().boot() + sanitizedDelay(delay);
    state->handler = std::move(handler);
    schedule(state);
    return Timer(state);
}

void RunLoop::schedule(const std::shared_ptr<TimerState>& timer) {
    timer->sequence = impl_->nextSequence++;
    timer->scheduled = true;
    impl_->timers.push_back(timer);
    if (timer->isBoot) bootTimersChanged();
}

void RunLoop::unschedule(TimerState& timer) {
    timer.scheduled = false;
    auto& timers = impl_->timers;
    // This drops the list's reference, and `timer` is read again below, so the caller must hold a
    // reference of its own.
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const auto& t) { return t.get() == &timer; }),
                 timers.end());
    if (timer.isWall) wallTimersChanged();
    if (timer.isBoot) bootTimersChanged();
}

void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(impl_->postMutex);
        // The number is taken under the same lock as the append, which keeps the queue in
        // ascending order; `drainPosted` relies on that when it looks only at the front.
        impl_->posted.emplace_back(impl_->nextPostNumber++, std::move(task));
    }
    // Outside the lock, so an override may call `hasPosted`, which takes the same mutex.
    wake();
}

FdWatch RunLoop::watch(int fd, short events, std::function<void(short)> handler) {
    auto state = std::make_shared<FdWatchState>();
    state->loop = this;
    state->fd = fd;
    state->events = events;
    state->active = true;
    state->handler = std::move(handler);
    // Only recorded here: a concrete loop gets the descriptors from `activeWatches` and reports
    // the ready ones through `dispatch`.
    impl_->watches.push_back(state);
    return FdWatch(state);
}

void RunLoop::unwatch(FdWatchState& watch) {
    watch.active = false;
    auto& watches = impl_->watches;
    watches.erase(std::remove_if(watches.begin(), watches.end(), [&](const auto& w) { return w.get() == &watch; }),
                  watches.end());
}

// A copy, so handlers may add or cancel watches while the caller walks through it.
std::vector<std::shared_ptr<FdWatchState>> RunLoop::activeWatches() const { return impl_->watches; }

void RunLoop::dispatch(const std::shared_ptr<FdWatchState>& watch, short revents) {
    // The caller may hold an older list, in which an earlier handler has since cancelled this
    // watch.
    if (watch->active && watch->handler) {
        auto keepAlive = watch;
        keepAlive->handler(revents);
    }
}

namespace {
// The monotonic moment a timer is due, with wall and boot-clock timers mapped through the current
// wall and boot time.
double dueAt(const TimerState& timer, double monotonicNow, Date wallNow, double bootNow) {
    // Overdue wall and boot timers are clamped to now. At monotonic time 100, a wall timer 5
    // seconds ahead is due at 105 and one 5 seconds past at 100, behind a monotonic timer due at
    // 98.
    if (timer.isWall) return monotonicNow + std::max(timer.wallFireAt - wallNow, 0.0);
    if (timer.isBoot) return monotonicNow + std::max(timer.bootFireAt - bootNow, 0.0);
    return timer.fireAt;
}
} // namespace

std::optional<double> RunLoop::nextDeadline(bool withTolerance) const {
    Clock& clock = const_cast<RunLoop*>(this)->clock();
    double monotonicNow = clock.monotonic();
    Date wallNow = clock.now();
    double bootNow = clock.boot();
    std::optional<double> best;
    for (const auto& timer : impl_->timers) {
        double due = dueAt(*timer, monotonicNow, wallNow, bootNow);
        // The result is the earliest of the latest allowed moments: a timer due at 10 with
        // tolerance 5 and one due at 12 with none give 12, when a single wake-up serves both.
        if (withTolerance) due += timer->tolerance;
        if (!best || due < *best) best = due;
    }
    return best;
}

std::optional<Date> RunLoop::nextWallDeadline() const {
    std::optional<Date> best;
    for (const auto& timer : impl_->timers)
        if (timer->isWall && (!best || timer->wallFireAt < *best)) best = timer->wallFireAt;
    return best;
}

std::optional<double> RunLoop::nextBootDeadline() const {
    std::optional<double> best;
    for (const auto& timer : impl_->timers)
        if (timer->isBoot && (!best || timer->bootFireAt < *best)) best = timer->bootFireAt;
    return best;
}

bool RunLoop::hasTimers() const { return !impl_->timers.empty(); }

// Fires at most one timer for each call, so the next call sees whatever the handler added,
// cancelled or moved. The handler runs after the search because firing changes the list being
// walked.
bool RunLoop::fireNextDueTimer(double limit) {
    double monotonicNow = clock().monotonic();
    Date wallNow = clock().now();
    double bootNow = clock().boot();
    std::shared_ptr<TimerState> next;
    double nextDue = 0;
    for (const auto& timer : impl_->timers) {
        double due = dueAt(*timer, monotonicNow, wallNow, bootNow);
        if (due > limit) continue;
        if (!next || due < nextDue || (due == nextDue && timer->sequence < next->sequence)) {
            next = timer;
            nextDue = due;
        }
    }
    if (!next) return false;
    fire(next);
    return true;
}

int RunLoop::fireDueTimers() {
    double monotonicNow = clock().monotonic();
    Date wallNow = clock().now();
    double bootNow = clock().boot();
    // Only the timers due when this pass began: a handler that schedules a zero-delay timer gets
    // it on the next turn, not in an endless loop here.
    std::vector<std::pair<std::shared_ptr<TimerState>, std::uint64_t>> due;
    for (const auto& timer : impl_->timers)
        if (dueAt(*timer, monotonicNow, wallNow, bootNow) <= monotonicNow) due.emplace_back(timer, timer->sequence);
    // Sorted before any handler runs, with one reading of the clocks, so the order cannot shift
    // halfway; equal times go by order of scheduling.
    std::stable_sort(due.begin(), due.end(), [&](const auto& a, const auto& b) {
        double da = dueAt(*a.first, monotonicNow, wallNow, bootNow), db = dueAt(*b.first, monotonicNow, wallNow, bootNow);
        return da < db || (da == db && a.second < b.second);
    });
    int fired = 0;
    for (const auto& [timer, sequence] : due) {
        // Skip timers that an earlier handler cancelled or rescheduled.
        if (!timer->scheduled || timer->sequence != sequence) continue;
        fire(timer);
        ++fired;
    }
    return fired;
}

void RunLoop::fire(const std::shared_ptr<TimerState>& timer) {
    // Reschedule (or retire) before the handler runs, so the handler may cancel or reschedule
    // its own timer.
    double monotonicNow = clock().monotonic();
    unschedule(*timer);
    if (timer->interval > 0 && !timer->isWall && !timer->isBoot) {
        // Counted from the planned time, not from now, so small delays do not add up.
        double following = timer->fireAt + timer->interval;
        if (following <= monotonicNow) {
            // Late: fire once now and skip the firings that were missed.
            double missed = std::floor((monotonicNow - timer->fireAt) / timer->interval);
            // Stays on the original grid: due at 10 with interval 5 and fired at 23, two firings
            // were missed and the next is at 10 + 3 * 5 = 25.
            following = timer->fireAt + (missed + 1) * timer->interval;
        }
        timer->fireAt = following;
        schedule(timer);
    }
    // Holds the state, and with it the running handler, even if the handler drops the timer's last
    // handle.
    auto keepAlive = timer;
    if (keepAlive->handler) keepAlive->handler();
}

int RunLoop::drainPosted() {
    // One task at a time off the shared queue: a task that opens a nested loop (an alert, a menu)
    // leaves the ones behind it in the queue, where the nested loop runs them, rather than holding
    // them until it closes.
    std::uint64_t end;
    {
        std::lock_guard lock(impl_->postMutex);
        end = impl_->nextPostNumber;
    }
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(impl_->postMutex);
            // With tasks 0 to 2 queued, `end` is 3; a task they post gets number 3 and waits for
            // the next drain. The queue can also be empty early, when a nested loop has run the
            // rest.
            if (impl_->posted.empty() || impl_->posted.front().first >= end) break;
            task = std::move(impl_->posted.front().second);
            impl_->posted.pop_front();
        }
        ++ran;
        // Runs without the lock, so the task may post or drain again.
        if (task) task();
    }
    return ran;
}

bool RunLoop::hasPosted() const {
    std::lock_guard lock(impl_->postMutex);
    return !impl_->posted.empty();
}

} // namespace orvane::platform
