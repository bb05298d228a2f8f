/*
 * Cancellation state shared by all copies of a token, so cancelling one cancels them all.
 */
#include "platform/ui/TaskToken.h"

namespace orvane::platform::ui {

struct TaskToken::State {
    bool cancelled = false;
    std::vector<std::function<void()>> onCancel;
    std::vector<std::shared_ptr<void>> kept;
};

TaskToken::TaskToken() : state_(std::make_shared<State>()) {}

bool TaskToken::isCancelled() const { return state_->cancelled; }

void TaskToken::onCancel(std::function<void()> action) const {
    if (!action) return;
    if (state_->cancelled) return action();
    state_->onCancel.push_back(std::move(action));
}

void TaskToken::keepAny(std::shared_ptr<void> resource) const {
    // After cancellation the resource is not stored, and this reference to it ends on return.
    if (!state_->cancelled) state_->kept.push_back(std::move(resource));
}

void TaskToken::cancel() const {
    if (state_->cancelled) return;
    // Set before the actions run, so one that cancels again returns at once and one that registers
    // another runs it immediately. Kept resources are let go only after the last action.
    state_->cancelled = true;
    auto actions = std::move(state_->onCancel);
    state_->onCancel.clear();
    auto kept = std::move(state_->kept);
    state_->kept.clear();
    for (auto& a : actions) a();
}

} // namespace orvane::platform::ui
