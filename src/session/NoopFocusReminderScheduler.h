/*
 * Lets code that needs a reminder scheduler run, with update() ignoring both arguments.
 */
#pragma once

#include "session/FocusReminderScheduling.h"

namespace orvane {

// Schedules nothing.
class NoopFocusReminderScheduler final : public FocusReminderScheduling {
public:
    void update(const FocusReminderSettings&, bool) override {}
};

} // namespace orvane
