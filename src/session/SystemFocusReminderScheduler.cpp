/*
 * Replaces the weekly reminders with the set the settings ask for. Each update raises the
 * generation, removes the pending reminders for all seven weekdays, then asks about permission;
 * the answer arrives later and adds one request per chosen day. The callbacks carry a copied plan
 * and weak pointers, so they depend on neither the caller's settings nor the scheduler staying
 * alive.
 */
#include "session/SystemFocusReminderScheduler.h"

#include <vector>

namespace orvane {

namespace notify = platform::notify;

namespace {
struct Plan {
    int hour = 0;
    int minute = 0;
    std::vector<int> weekdays;   // ascending
};

void schedule(notify::UserNotificationCenter& center, const Plan& plan) {
    for (int weekday : plan.weekdays) {
        notify::NotificationRequest request;
        // The same identifier that `update` removes by; if the two differed, old reminders would
        // survive a change of settings.
        request.identifier = SystemFocusReminderScheduler::identifier(weekday);
        request.title = SystemFocusReminderScheduler::title;
        request.body = SystemFocusReminderScheduler::body;
        request.playsDefaultSound = false;
        request.trigger = notify::WeeklyTrigger{weekday, plan.hour, plan.minute};
        center.add(std::move(request));
    }
}
} // namespace

std::string SystemFocusReminderScheduler::identifier(std::int64_t weekday) {
    return identifierPrefix + std::to_string(weekday);
}

SystemFocusReminderScheduler::SystemFocusReminderScheduler(std::shared_ptr<notify::UserNotificationCenter> center)
    : center_(std::move(center)) {}

void SystemFocusReminderScheduler::update(const FocusReminderSettings& settings, bool requestAuthorization) {
    // Raised before the early return below, so switching reminders off also outdates pending
    // answers. If update 1 is still waiting when update 2 runs, its answer compares 2 with 1 and
    // schedules nothing.
    std::uint64_t mine = ++*generation_;
    std::vector<std::string> all;
    for (int weekday = 1; weekday <= 7; ++weekday) all.push_back(identifier(weekday));
    center_->removePendingRequests(std::move(all));

    FocusReminderSettings normalized = settings.normalized();   // hour, minute and weekdays in range
    // The old reminders are already removed, so returning here leaves none.
    if (!normalized.isEnabled || normalized.weekdays.empty()) return;
    Plan plan{static_cast<int>(normalized.hour), static_cast<int>(normalized.minute), {}};
    for (auto weekday : normalized.weekdays) plan.weekdays.push_back(static_cast<int>(weekday));

    // The answers come back on the main run loop, where the generation is checked.
    std::weak_ptr<std::uint64_t> generation = generation_;
    std::weak_ptr<notify::UserNotificationCenter> center = center_;
    auto stillCurrent = [generation, mine] {
        // An expired pointer means the scheduler is gone, which counts as outdated.
        auto latest = generation.lock();
        return latest && *latest == mine;
    };
    if (requestAuthorization) {
        center_->requestAuthorization(notify::AuthorizationOptions{true, false}, [center, plan, stillCurrent](bool granted) {
            auto live = center.lock();
            if (granted && live && stillCurrent()) schedule(*live, plan);
        });
    } else {
        // This branch only reads the permission, so the user is not prompted; an undecided status
        // schedules nothing.
        center_->authorizationStatus([center, plan, stillCurrent](notify::NotificationAuthorizationStatus status) {
            bool allowed = status == notify::NotificationAuthorizationStatus::authorized ||
                           status == notify::NotificationAuthorizationStatus::provisional;
            auto live = center.lock();
            if (allowed && live && stillCurrent()) schedule(*live, plan);
        });
    }
}

} // namespace orvane
