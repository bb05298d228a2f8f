/*
 * Joins a view's body to the graph: state slots and observed keys live in the component's record,
 * where a later Context for it finds them, while invalidators and subscriptions come from the
 * graph.
 */
#include "platform/ui/Context.h"

#include "platform/runloop/SignificantTimeChange.h"
#include "platform/ui/detail/GraphState.h"

#include <algorithm>

namespace orvane::platform::ui {

Context::Context(detail::GraphState& graph, detail::ComponentRecord& record, const Environment& environment, std::uint64_t identity)
    : graph_(graph), record_(record), environment_(environment), identity_(identity) {}

platform::RunLoop* Context::runLoop() const { return environment_.effectiveRunLoop(); }

void Context::observeCalendarDay() {
    if (platform::RunLoop* loop = runLoop()) observe(loop->timeChanges().changed);
}

// The reference points into the record's slots, so use it before asking for a higher index, which
// may move them.
std::shared_ptr<StateSlot>& Context::slotAt(std::size_t index) {
    if (record_.slots.size() <= index) record_.slots.resize(index + 1);
    return record_.slots[index];
}

std::weak_ptr<const Invalidator> Context::invalidator() const { return graph_.invalidator(record_, identity_); }

void Context::observeWith(const void* key, const std::function<platform::Subscription(std::function<void()>)>& subscribe) {
    graph_.observe(key, subscribe, identity_);
    if (std::find(record_.observed.begin(), record_.observed.end(), key) == record_.observed.end()) record_.observed.push_back(key);
}

} // namespace orvane::platform::ui
