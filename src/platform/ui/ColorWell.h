#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// A colour well: a swatch of `selection` that opens, on a click (or Space while it holds the
// focus), a popover with a colour chooser of our own: a saturation and brightness square over a
// hue strip, without opacity. Dragging in either writes the chosen sRGB colour, opaque, to
// `selection` as the pointer moves. The swatch fills the frame it is given (ideally 44 × 24). The
// title labels the well for assistive technology and leads it unless `.labelsHidden()`.
View ColorWell(std::string title, Binding<RGBA> selection);

// Hue, saturation and brightness, each 0…1 (hue 0 and 1 are both red).
struct HSB {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    bool operator==(const HSB&) const = default;

    // Components outside 0…1 (NaN counts as 0) are brought inside first.
    static HSB fromRGB(const RGBA& color);
    RGBA rgb() const;
};

} // namespace orvane::platform::ui
