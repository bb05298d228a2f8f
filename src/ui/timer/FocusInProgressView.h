#pragma once

// The dashboard's page while a session runs or is paused: what runs and how long is left.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class FocusAppController;

struct FocusInProgressView {
    FocusAppController& controller;
    std::function<void()> onOpenSoundSettings;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
