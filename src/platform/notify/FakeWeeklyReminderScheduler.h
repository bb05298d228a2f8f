#pragma once

#include "platform/notify/WeeklyReminderScheduler.h"

#include <map>
#include <string>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::notify {

// Keeps reminders in a map and records every call, for tests ("schedule <id>", "remove <id>…").
class FakeWeeklyReminderScheduler final : public WeeklyReminderScheduler {
public:
    explicit FakeWeeklyReminderScheduler(RunLoop& loop);

    std::map<std::string, NotificationRequest> reminders;
    std::vector<std::string> calls;

    // Delivers a pending reminder as a timer would; false when none has that identifier.
    bool fire(const std::string& identifier);

    void schedule(NotificationRequest request) override;
    void remove(std::vector<std::string> identifiers) override;
    void pending(std::function<void(std::vector<NotificationRequest>)> completion) override;

private:
    RunLoop& loop_;
};

} // namespace orvane::platform::notify
