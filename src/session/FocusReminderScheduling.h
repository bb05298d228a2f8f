#pragma once

#include "model/settings/FocusReminderSettings.h"

namespace orvane {

// Keeps the weekly reminders to focus in line with their settings. The work finishes after the
// call returns; nothing is reported.
class FocusReminderScheduling {
public:
    virtual ~FocusReminderScheduling() = default;
    // Replaces every reminder by those `settings` ask for. With `requestAuthorization` the user may
    // be asked for notification permission now; without it the user is never asked.
    virtual void update(const FocusReminderSettings& settings, bool requestAuthorization) = 0;
};

} // namespace orvane
