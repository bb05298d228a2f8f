#pragma once

// Laid over the pet's sprite and foot bar by the pet's stage: a click goes to `onClick`, a drag
// moves the panel and makes the pet run the way it is dragged.

#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class FennoluxPetWindowController;

struct FennoluxPetInteractionSurface {
    FennoluxPetWindowController& windowController;
    std::function<void()> onClick;
    std::function<void(bool)> onHoverChanged;

    platform::ui::View body(platform::ui::Context& context) const;
    // Turns the pet toward the drag once it moved at least half a point sideways.
    void handleDragChanged(double dx) const;
};

} // namespace orvane
