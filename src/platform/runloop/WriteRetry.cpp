/*
 * Repeats an attempt on one-shot timers until it succeeds, with waits of 1, 2, 4, 8 and then 10
 * seconds.
 */
#include "platform/runloop/WriteRetry.h"

#include <algorithm>

namespace orvane::platform {

WriteRetry::WriteRetry(RunLoop& loop, std::function<bool()> attempt) : loop_(loop), attempt_(std::move(attempt)) {}

void WriteRetry::schedule() {
    if (attempting_ || timer_.isScheduled()) return;
    timer_ = loop_.oneShot(delay_, [this] { fire(); });
}

void WriteRetry::cancel() {
    timer_.cancel();
    delay_ = firstDelay;
}

void WriteRetry::fire() {
    // The timer has already fired, so only this flag stops a `schedule` from inside the attempt.
    attempting_ = true;
    bool done = attempt_();
    attempting_ = false;
    if (done) {
        cancel();
        return;
    }
    delay_ = std::min(delay_ * 2, longestDelay);
    timer_ = loop_.oneShot(delay_, [this] { fire(); });
}

} // namespace orvane::platform
