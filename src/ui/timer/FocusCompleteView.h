#pragma once

// The dashboard's page between sessions: a focus just completed, a break ready to start, or a
// routine's next focus waiting.

#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class FocusAppController;

struct FocusCompleteView {
    FocusAppController& controller;
    // Shows the given world object in the chapter overview.
    std::function<void(const UUID&)> onShowReward;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
