/*
 * Holds weekly reminders by identifier and lets a test play the part of the timer. schedule() and
 * remove() change the map at once, and fire() delivers a copy while the reminder stays for its
 * next turn. pending() answers through the loop with the list as it stood when asked.
 */
#include "platform/notify/FakeWeeklyReminderScheduler.h"

#include "platform/runloop/RunLoop.h"

namespace orvane::platform::notify {

FakeWeeklyReminderScheduler::FakeWeeklyReminderScheduler(RunLoop& loop) : loop_(loop) {}

bool FakeWeeklyReminderScheduler::fire(const std::string& identifier) {
    auto it = reminders.find(identifier);
    if (it == reminders.end()) return false;
    NotificationRequest shown = it->second;
    // A center that schedules whatever has a trigger would otherwise store the request again
    // instead of showing it.
    shown.trigger.reset();
    deliver(shown);
    return true;
}

void FakeWeeklyReminderScheduler::schedule(NotificationRequest request) {
    calls.push_back("schedule " + request.identifier);
    std::string id = request.identifier;
    reminders[id] = std::move(request);
}

void FakeWeeklyReminderScheduler::remove(std::vector<std::string> identifiers) {
    std::string call = "remove";
    for (const auto& id : identifiers) {
        call += " " + id;
        reminders.erase(id);
    }
    calls.push_back(call);
}

void FakeWeeklyReminderScheduler::pending(std::function<void(std::vector<NotificationRequest>)> completion) {
    std::vector<NotificationRequest> list;
    for (const auto& [id, request] : reminders) list.push_back(request);
    loop_.post([list = std::move(list), completion = std::move(completion)] { completion(list); });
}

} // namespace orvane::platform::notify
