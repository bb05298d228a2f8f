/*
 * Routes each posted name to a signal of its own, created when the name is first observed.
 */
#include "platform/observe/NotificationCenter.h"

namespace orvane::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const std::string& name, const void* object) {
    auto found = signals_.find(name);
    // Looks up without inserting, so posting a name nobody has observed leaves the map unchanged.
    if (found == signals_.end()) return;
    found->second->emit(Notification{name, object});
}

Subscription NotificationCenter::observe(const std::string& name, std::function<void(const Notification&)> handler) {
    auto& signal = signals_[name];
    if (!signal) signal = std::make_unique<Signal<Notification>>();
    return signal->connect(std::move(handler));
}

} // namespace orvane::platform
