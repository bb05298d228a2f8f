#pragma once

#include "platform/observe/Signal.h"
#include "platform/observe/Subscription.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvane::platform {

// A named moment that one part of the program announces and others, which it does not know,
// react to ("orvane.popover.didOpen"). `object` names who posted it, for observers that compare;
// it is never dereferenced here.
struct Notification {
    std::string name;
    const void* object = nullptr;
};

// The in-process notification centre: post a name, observe a name. Observers are called at once,
// in the order they began observing, on the thread that posts (the main thread, as the program
// uses it). An observer may stop observing, or start another, while a notification is delivered.
class NotificationCenter {
public:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The program's one centre.
    static NotificationCenter& defaultCenter();

    void post(const std::string& name, const void* object = nullptr);
    // Called with every notification of that name until the subscription is dropped.
    [[nodiscard]] Subscription observe(const std::string& name, std::function<void(const Notification&)> handler);

private:
    std::map<std::string, std::unique_ptr<Signal<Notification>>> signals_;
};

} // namespace orvane::platform
