#pragma once

// The companion's reading of the one timer presentation every surface renders: its pose, a short
// badge, a status line, and whether a click opens quick focus or its eyes may follow the pointer.

#include "companion/FennoluxPetAnimation.h"
#include "platform/foundation/Date.h"
#include "session/FloatingTimerPresentation.h"

#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

struct FennoluxPetPresentation {
    FloatingTimerPresentation::Mode mode;
    FennoluxPetAnimation animation;
    std::optional<std::string> badgeText;
    std::string statusText;
    std::string detailText;
    FloatingTimerPresentation::Accent accent = FloatingTimerPresentation::Accent::moss;
    FloatingTimerPresentation::PrimaryAction primaryAction;
    std::optional<FloatingTimerPresentation::SecondaryAction> secondaryAction;
    bool opensQuickFocus = false;
    bool allowsMouseLook = false;

    bool operator==(const FennoluxPetPresentation&) const = default;

    // `showsCompletion`: the pet's own flag that lets a just-completed focus show.
    static FennoluxPetPresentation make(FocusAppController& controller, Date now, bool showsCompletion);
    // The same from a timer presentation already made.
    static FennoluxPetPresentation make(const FloatingTimerPresentation& timer);
};

} // namespace orvane
