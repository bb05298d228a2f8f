#pragma once

// The remaining time of the active session as a clock text. It watches only the controller's
// clock state, which publishes once per whole second, so a passing second redraws the clocks and
// nothing else. It sets no font or colour: each surface styles it its own way.

#include "platform/ui/View.h"

#include <string>

namespace orvane {

class FocusClockState;

struct FocusClockText {
    enum class Format { clock, remaining };

    const FocusClockState* clock = nullptr;
    Format format = Format::clock;

    platform::ui::View body(platform::ui::Context& context) const;

    // "MM:SS" below an hour, "H:MM:SS" from an hour on; fractions round up, negatives read as 0.
    static std::string clockString(double seconds);
};

} // namespace orvane
