#pragma once

// Tries a write that failed again on a run loop until it succeeds: a full disk that is given
// room, or a folder that is given back its write access, tells no one, so the attempts go on by
// themselves. Soon after the failure at first, then less often, never further apart than
// `longestDelay`: what could not be saved is saved within that time once it can be, while a cause
// that lasts costs one attempt in that time.

#include "platform/runloop/RunLoop.h"

#include <functional>

namespace orvane::platform {

class WriteRetry {
public:
    static constexpr double firstDelay = 1;
    static constexpr double longestDelay = 10;

    // `attempt` writes again and answers whether nothing is left to write. Nothing runs once the
    // retry is gone.
    WriteRetry(RunLoop& loop, std::function<bool()> attempt);
    WriteRetry(const WriteRetry&) = delete;
    WriteRetry& operator=(const WriteRetry&) = delete;

    // A write failed: an attempt follows, unless one is due already (or running: it goes on by
    // itself while it fails).
    void schedule();
    // The write succeeded another way: no further attempt, and the next failure starts afresh.
    void cancel();
    bool isScheduled() const { return timer_.isScheduled(); }

private:
    void fire();

    RunLoop& loop_;
    std::function<bool()> attempt_;
    Timer timer_;
    double delay_ = firstDelay;
    bool attempting_ = false;
};

} // namespace orvane::platform
