#pragma once

#include <functional>
#include <vector>

namespace orvane::platform {

class RunLoop;

// Work on a run loop that others can wait for, made of continuations rather than a thread: the
// work calls `finish` once, and every waiter then runs on a later turn of the loop, in the order it
// asked. A waiter that asks after the end runs on the next turn. Loop thread only.
class TaskHandle {
public:
    explicit TaskHandle(RunLoop& loop) : loop_(loop) {}
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;

    bool isFinished() const { return finished_; }
    void whenFinished(std::function<void()> waiter);
    // For the work itself; later calls do nothing.
    void finish();

private:
    RunLoop& loop_;
    bool finished_ = false;
    std::vector<std::function<void()>> waiters_;
};

} // namespace orvane::platform
