#include "platform/runloop/TaskHandle.h"

#include "platform/runloop/RunLoop.h"

namespace orvane::platform {

void TaskHandle::whenFinished(std::function<void()> waiter) {
    if (finished_) loop_.post(std::move(waiter));
    else waiters_.push_back(std::move(waiter));
}

void TaskHandle::finish() {
    if (finished_) return;
    finished_ = true;
    // Waiters run after the work's own last step, as an awaiting task resumes after the task it
    // awaited has returned.
    for (auto& waiter : waiters_) loop_.post(std::move(waiter));
    waiters_.clear();
}

} // namespace orvane::platform
