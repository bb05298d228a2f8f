/*
 * Passes completion notifications and permission questions on to a shared platform notification
 * center. The adapter keeps no state beyond that pointer, and `current` builds the one center the
 * process shares.
 */
#include "session/SystemCompletionNotificationCenter.h"

#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UUID.h"
#include "platform/notify/FreedesktopNotificationCenter.h"
#include "platform/notify/SystemdReminderScheduler.h"
#include "platform/runloop/RunLoop.h"

namespace orvane {

namespace notify = platform::notify;

SystemCompletionNotificationCenter::SystemCompletionNotificationCenter(std::shared_ptr<notify::UserNotificationCenter> center)
    : center_(std::move(center)) {}

std::shared_ptr<notify::UserNotificationCenter> SystemCompletionNotificationCenter::current() {
    // Declared before the center whose scheduler uses it, so it is constructed first and destroyed
    // last.
    static platform::SystemProcessRunner processes;
    static std::shared_ptr<notify::UserNotificationCenter> center = [] {
        auto& loop = platform::RunLoop::main();
        return std::make_shared<notify::FreedesktopNotificationCenter>(
            loop, std::make_unique<notify::SystemdReminderScheduler>(loop, processes));
    }();
    return center;
}

void SystemCompletionNotificationCenter::authorizationStatus(
    std::function<void(CompletionNotificationAuthorizationStatus)> answer) {
    center_->authorizationStatus([answer = std::move(answer)](notify::NotificationAuthorizationStatus status) {
        // The status crosses between the two enums as its integer value, so renumbering the
        // platform's enum would change what callers are told.
        answer(completionNotificationAuthorizationStatus(static_cast<std::int64_t>(status)));
    });
}

void SystemCompletionNotificationCenter::requestAuthorization() {
    // The user's answer is dropped here; a caller that needs it asks `authorizationStatus` again.
    center_->requestAuthorization(notify::AuthorizationOptions{true, true}, [](bool) {});
}

// Posts without looking at the permission, so callers check it first.
void SystemCompletionNotificationCenter::post(const std::string& title, const std::string& body) {
    notify::NotificationRequest request;
    request.identifier = identifierPrefix + UUID::random().string();
    request.title = title;
    request.body = body;
    request.playsDefaultSound = true;
    center_->add(std::move(request));
}

} // namespace orvane
