#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

namespace orvane {

// The choice to be told about updates: a checkbox "Notify me when an update is available" (disabled
// while updating is unavailable in this build) with a note under it, 8 points apart.
struct UpdateNotificationControl {
    platform::ui::Binding<bool> enabled;
    bool isAvailable = false;

    platform::ui::View body() const;
};

} // namespace orvane
