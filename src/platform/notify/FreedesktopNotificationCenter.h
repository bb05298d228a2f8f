#pragma once

#include "platform/notify/UserNotificationCenter.h"
#include "platform/notify/WeeklyReminderScheduler.h"

#include <memory>
#include <string>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::notify {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). There is no permission to ask for: notifications are authorized while a server
// answers and denied while none does. Requests with a trigger go to the reminder scheduler.
// D-Bus runs on a thread of its own; answers reach the main run loop.
class FreedesktopNotificationCenter final : public UserNotificationCenter {
public:
    struct Options {
        // Empty: the session bus. Tests point it at a private bus.
        std::string busAddress;
        std::string applicationName = notifyingApplicationName;
    };

    // Without `reminders`, requests with a trigger are dropped.
    FreedesktopNotificationCenter(RunLoop& loop, std::unique_ptr<WeeklyReminderScheduler> reminders);
    FreedesktopNotificationCenter(RunLoop& loop, std::unique_ptr<WeeklyReminderScheduler> reminders, Options options);
    ~FreedesktopNotificationCenter() override;
    FreedesktopNotificationCenter(const FreedesktopNotificationCenter&) = delete;
    FreedesktopNotificationCenter& operator=(const FreedesktopNotificationCenter&) = delete;

    void authorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(AuthorizationOptions options, std::function<void(bool granted)> completion) override;
    void add(NotificationRequest request) override;
    void removePendingRequests(std::vector<std::string> identifiers) override;
    void pendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<WeeklyReminderScheduler> reminders_;
};

} // namespace orvane::platform::notify
