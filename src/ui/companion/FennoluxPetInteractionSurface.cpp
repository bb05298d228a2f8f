/*
 * Connects the drag region to the window controller: the start and end of a drag go straight to
 * it, while sideways steps pass through a filter that sets the running direction. Clicks and
 * hovering go to the owner's callbacks unchanged.
 */
#include "ui/companion/FennoluxPetInteractionSurface.h"

#include "platform/ui/UI.h"
#include "ui/companion/FennoluxPetDragRegion.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <cmath>

namespace orvane {

platform::ui::View FennoluxPetInteractionSurface::body(platform::ui::Context&) const {
    FennoluxPetWindowController* controller = &windowController;
    // The handlers run after this call, so they hold a copy; its reference still leads to the same
    // controller.
    FennoluxPetInteractionSurface surface = *this;
    return platform::ui::View(FennoluxPetDragRegion{
                                  .onClick = onClick,
                                  .onDragBegan = [controller] { controller->beginDrag(); },
                                  .onDragChanged = [surface](double dx) { surface.handleDragChanged(dx); },
                                  .onDragEnded = [controller] { controller->endDrag(); },
                                  .onHoverChanged = onHoverChanged,
                                  .window = [controller] { return controller->panel().get(); },
                              })
        .accessibilityHidden();
}

void FennoluxPetInteractionSurface::handleDragChanged(double dx) const {
    // Written as a negated comparison so that NaN is refused too. A step of 0.3 keeps the
    // direction as it was; -2 sets left.
    if (!windowController.isDragging() || !(std::abs(dx) >= 0.5)) return;
    windowController.dragDirection.set(dx < 0 ? FennoluxPetDragDirection::left : FennoluxPetDragDirection::right);
}

} // namespace orvane
