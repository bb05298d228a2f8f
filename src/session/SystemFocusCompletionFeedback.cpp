#include "session/SystemFocusCompletionFeedback.h"

#include "session/SystemCompletionSoundPlayer.h"

#include "platform/ui/AccessibilityAnnouncements.h"

namespace orvane {

SystemFocusCompletionFeedback::SystemFocusCompletionFeedback(std::shared_ptr<CompletionNotificationCenter> center,
                                                             std::unique_ptr<CompletionSoundPlayer> soundPlayer)
    : notificationCenter_(std::move(center)),
      soundPlayer_(soundPlayer ? std::move(soundPlayer) : std::make_unique<SystemCompletionSoundPlayer>()) {}

void SystemFocusCompletionFeedback::prepare() {
    if (requestedNotificationPermission_) return;
    // Marked before asking, so a second start while the first answer is still out asks nothing.
    requestedNotificationPermission_ = true;
    std::weak_ptr<CompletionNotificationCenter> center = notificationCenter_;
    notificationCenter_->authorizationStatus([center](CompletionNotificationAuthorizationStatus status) {
        if (status != CompletionNotificationAuthorizationStatus::notDetermined) return;
        if (auto live = center.lock()) live->requestAuthorization();
    });
}

FocusCompletionCopy SystemFocusCompletionFeedback::focusCompleted(std::string_view treeName,
                                                                  std::string_view nextBreak, bool playsSound) {
    return deliver(FocusCompletionCopy::focusComplete(treeName, nextBreak), playsSound);
}

FocusCompletionCopy SystemFocusCompletionFeedback::deliver(const FocusCompletionCopy& copy, bool playsSound) {
    if (playsSound) soundPlayer_->playCompletion();
    // A screen reader says what the notification and the status line show, whether or not
    // notifications are allowed.
    platform::ui::announceForAccessibility(copy.notificationTitle + ". " + copy.inlineStatus);
    // The answer may come on another thread: it carries only the texts and the center.
    std::weak_ptr<CompletionNotificationCenter> center = notificationCenter_;
    notificationCenter_->authorizationStatus(
        [center, title = copy.notificationTitle, body = copy.notificationBody](CompletionNotificationAuthorizationStatus status) {
            if (!allowsCompletionNotifications(status)) return;
            if (auto live = center.lock()) live->post(title, body);
        });
    return copy;
}

void SystemFocusCompletionFeedback::playChime() { soundPlayer_->playChime(); }

void SystemFocusCompletionFeedback::playNagAlarm() { soundPlayer_->playNagAlarm(); }

} // namespace orvane
