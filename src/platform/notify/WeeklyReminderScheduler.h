#pragma once

#include "platform/notify/NotificationRequest.h"

#include <functional>
#include <vector>

namespace orvane::platform::notify {

// Keeps weekly repeating notifications, delivered whether the program runs or not where the
// desktop allows. The notification center hands it every request with a trigger. Call on the main
// thread; work is carried out in call order and answers arrive on the main run loop.
class WeeklyReminderScheduler {
public:
    virtual ~WeeklyReminderScheduler() = default;

    // `request.trigger` must be set; replaces a pending reminder with the same identifier.
    virtual void schedule(NotificationRequest request) = 0;
    virtual void remove(std::vector<std::string> identifiers) = 0;
    // Ordered by identifier.
    virtual void pending(std::function<void(std::vector<NotificationRequest>)> completion) = 0;

    // Where reminders that fire inside the program go (the request without its trigger). The
    // notification center that owns the scheduler sets it.
    void setDelivery(std::function<void(const NotificationRequest&)> deliver) { deliver_ = std::move(deliver); }

protected:
    void deliver(const NotificationRequest& request) const {
        if (deliver_) deliver_(request);
    }

private:
    std::function<void(const NotificationRequest&)> deliver_;
};

} // namespace orvane::platform::notify
