#pragma once

// How the user learns that a focus session or a preset round ended, also with no window open:
// the status and notification texts, the notification and the program's short sounds.

#include "session/FocusCompletionCopy.h"

#include <string_view>

namespace orvane {

class FocusCompletionFeedback {
public:
    virtual ~FocusCompletionFeedback() = default;

    // Makes sure the user has been asked once for notification permission.
    virtual void prepare() = 0;
    // Delivers and returns the copy of a planted focus session; `nextBreak` is the title of what
    // comes next ("Short Break", "Long Break" or "Focus").
    virtual FocusCompletionCopy focusCompleted(std::string_view treeName, std::string_view nextBreak,
                                               bool playsSound) = 0;
    // Plays the completion sound when asked, posts the notification, and returns the copy.
    virtual FocusCompletionCopy deliver(const FocusCompletionCopy& copy, bool playsSound) = 0;
    // The gentle interval chime.
    virtual void playChime() = 0;
    // One sound of the repeated alarm.
    virtual void playNagAlarm() = 0;
};

} // namespace orvane
