#pragma once

#include "platform/ui/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One of the fixed swatches of the project colour picker. Its identity is its `hex`.
struct ProjectColorPreset {
    std::string name;   // the swatch's tooltip, and inside its accessibility label
    std::string hex;    // "#RRGGBB", upper case

    bool operator==(const ProjectColorPreset&) const = default;

    // Coral, Green, Cyan, Blue, Purple, Orange, Yellow, in display order.
    static const std::vector<ProjectColorPreset>& all();
};

// What stands in for a colour text that is no colour.
inline constexpr std::string_view projectColorFallbackHex = "#4F8EF7";

// The colour the picker works on: the normalised text, else the fallback.
std::string effectiveProjectColorHex(std::string_view selectedHex);

// "#RRGGBB" of a picked colour: each component of 0 or more is capped at 1, scaled to 255 and
// rounded half away from zero; a negative one (and NaN) reads as 0. Opacity is not encoded.
std::string hexFromColor(const platform::ui::RGBA& color);

} // namespace orvane
