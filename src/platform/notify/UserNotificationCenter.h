#pragma once

#include "platform/notify/NotificationAuthorization.h"
#include "platform/notify/NotificationRequest.h"

#include <functional>
#include <vector>

namespace orvane::platform::notify {

// The desktop's notifications. Call on the main thread; every answer arrives later on the main
// run loop, never inside the call. Requests are carried out in call order, so a removal followed
// by an add leaves the added request.
class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;

    virtual void authorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) = 0;
    // Asks for permission; `completion` hears whether it is granted.
    virtual void requestAuthorization(AuthorizationOptions options, std::function<void(bool granted)> completion) = 0;

    // Without a trigger: shown at once. With one: pending, replacing a pending request with the
    // same identifier. Failures are logged, not reported.
    virtual void add(NotificationRequest request) = 0;
    // Notifications already shown stay.
    virtual void removePendingRequests(std::vector<std::string> identifiers) = 0;
    // The pending (triggered) requests, ordered by identifier.
    virtual void pendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) = 0;
};

} // namespace orvane::platform::notify
