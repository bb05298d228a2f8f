#pragma once

#include <functional>

namespace orvane {

// A repeating handler on the main run loop: the countdown's seconds, the alarm's repeats, the
// previews' ends.
class FocusIntervalScheduling {
public:
    virtual ~FocusIntervalScheduling() = default;
    // From now on `handler` runs every `interval` seconds, the first time one interval from now,
    // until `cancel`. Replaces an earlier schedule and its handler.
    virtual void schedule(double interval, std::function<void()> handler) = 0;
    // Stops the firings and releases the handler; nothing happens when idle.
    virtual void cancel() = 0;
};

} // namespace orvane
