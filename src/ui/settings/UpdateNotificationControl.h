#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

namespace orvane {

// The checkbox that lets the updater check in the background, with the note that explains it.
// The checkbox is disabled in builds without updates.
struct UpdateNotificationControl {
    platform::ui::Binding<bool> enabled;
    bool isAvailable = false;

    platform::ui::View body() const;
};

} // namespace orvane
