#pragma once

#include "session/CompletionNotificationCenter.h"
#include "session/CompletionSoundPlayer.h"
#include "session/FocusCompletionFeedback.h"

#include <memory>

namespace orvane {

// The feedback of the running program: notifications through its notification center, sounds
// through its sound player. The sound never waits for, or depends on, the notification permission.
class SystemFocusCompletionFeedback final : public FocusCompletionFeedback {
public:
    // A null sound player takes the program's own sounds (SystemCompletionSoundPlayer).
    SystemFocusCompletionFeedback(std::shared_ptr<CompletionNotificationCenter> notificationCenter,
                                  std::unique_ptr<CompletionSoundPlayer> soundPlayer);

    void prepare() override;
    FocusCompletionCopy focusCompleted(std::string_view treeName, std::string_view nextBreak, bool playsSound) override;
    FocusCompletionCopy deliver(const FocusCompletionCopy& copy, bool playsSound) override;
    void playChime() override;
    void playNagAlarm() override;

    bool requestedNotificationPermission() const { return requestedNotificationPermission_; }

private:
    bool requestedNotificationPermission_ = false;
    std::shared_ptr<CompletionNotificationCenter> notificationCenter_;
    std::unique_ptr<CompletionSoundPlayer> soundPlayer_;
};

} // namespace orvane
