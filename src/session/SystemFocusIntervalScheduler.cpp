#include "session/SystemFocusIntervalScheduler.h"

#include <cmath>

namespace orvane {

namespace {
constexpr double tolerance = 0.1;
} // namespace

SystemFocusIntervalScheduler::SystemFocusIntervalScheduler(platform::RunLoop* loop)
    : loop_(loop ? *loop : platform::RunLoop::main()) {}

void SystemFocusIntervalScheduler::schedule(double interval, std::function<void()> handler) {
    cancel();
    // A timer must move forward: an interval that is not a positive number fires once a second.
    if (!(interval > 0) || !std::isfinite(interval)) interval = 1;
    handler_ = std::move(handler);
    ticker_ = loop_.repeating(interval, [this] {
        // A copy, so a handler that cancels or reschedules this scheduler keeps running to its end.
        if (auto handler = handler_) handler();
    }, tolerance);
}

void SystemFocusIntervalScheduler::cancel() {
    ticker_.cancel();
    handler_ = nullptr;
}

} // namespace orvane
