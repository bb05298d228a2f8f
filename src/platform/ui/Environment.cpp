/*
 * Ties an environment to a run loop and finds the loop its views use.
 */
#include "platform/ui/Environment.h"

#include "platform/runloop/RunLoop.h"

namespace orvane::platform::ui {

Environment Environment::withRunLoop(platform::RunLoop& loop) const {
    Environment e = *this;
    e.runLoop = &loop;
    // Replaced along with the loop, so the time views read agrees with their timers.
    e.clock = &loop.clock();
    return e;
}

platform::RunLoop* Environment::effectiveRunLoop() const {
    if (runLoop) return runLoop;
    return platform::RunLoop::hasMain() ? &platform::RunLoop::main() : nullptr;
}

} // namespace orvane::platform::ui
