#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::platform::ui {

// The handle of work a view started with `.task(…)`: cancelled when the view leaves the tree or
// its task id changes. The work checks `isCancelled()` before it reports back, registers clean-up
// with `onCancel`, and hands timers and subscriptions to `keep` so they end with it.
class TaskToken {
public:
    TaskToken();

    bool isCancelled() const;
    // Runs once when the task is cancelled (at once when it already is).
    void onCancel(std::function<void()> action) const;
    // Holds a resource (a Timer, a Subscription…) until the task is cancelled.
    template <class T> void keep(T resource) const { keepAny(std::make_shared<T>(std::move(resource))); }

    void cancel() const;

private:
    void keepAny(std::shared_ptr<void> resource) const;
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace orvane::platform::ui
