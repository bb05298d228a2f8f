#pragma once

#include "platform/notify/UserNotificationCenter.h"

#include <deque>
#include <map>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::notify {

// Records what the program asks of the notifications, for tests. Answers are posted to the loop
// like the real center's; with `holdsAnswers` they wait until `answerPending()`, so a test can
// act while an answer is outstanding. An answer reads `status` when it is given, not when asked.
class FakeUserNotificationCenter final : public UserNotificationCenter {
public:
    explicit FakeUserNotificationCenter(RunLoop& loop);

    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized;
    // What a permission request answers. While `status` is notDetermined the answer also sets it
    // (authorized or denied).
    bool grantsAuthorization = true;
    bool holdsAnswers = false;

    int statusQueries = 0;
    std::vector<AuthorizationOptions> authorizationRequests;
    std::vector<NotificationRequest> delivered;             // shown at once, in order
    std::map<std::string, NotificationRequest> pending;     // triggered, by identifier
    std::vector<std::vector<std::string>> removals;

    // Gives the held answers, in the order they were asked for; returns how many.
    int answerPending();
    std::size_t heldAnswers() const { return held_.size(); }

    void authorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(AuthorizationOptions options, std::function<void(bool granted)> completion) override;
    void add(NotificationRequest request) override;
    void removePendingRequests(std::vector<std::string> identifiers) override;
    void pendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) override;

private:
    void answer(std::function<void()> give);
    RunLoop& loop_;
    std::deque<std::function<void()>> held_;
};

} // namespace orvane::platform::notify
