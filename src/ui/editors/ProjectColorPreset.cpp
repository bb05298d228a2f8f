/*
 * Supplies the picker's fixed swatches, settles which hex a caller's text stands for, and turns a
 * picked colour back into such a hex.
 */
#include "ui/editors/ProjectColorPreset.h"

#include "model/projects/ProjectColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane {

const std::vector<ProjectColorPreset>& ProjectColorPreset::all() {
    static const std::vector<ProjectColorPreset> presets{
        {"Coral", "#EF7772"}, {"Green", "#58BF65"},  {"Cyan", "#149EC1"},  {"Blue", "#2878DD"},
        {"Purple", "#A36BDA"}, {"Orange", "#EA790E"}, {"Yellow", "#F4CF50"},
    };
    return presets;
}

std::string effectiveProjectColorHex(std::string_view selectedHex) {
    return normalizedProjectColorHex(selectedHex).value_or(std::string(projectColorFallbackHex));
}

std::string hexFromColor(const platform::ui::RGBA& color) {
    auto byte = [](double c) {
        // `c >= 0` is false for NaN, which therefore reads as 0; +∞ is capped at 1 first.
        if (!(c >= 0)) return 0L;
        // A component of 0.5 gives 127.5, which rounds to 128 and prints as 80.
        return std::lround(std::min(c, 1.0) * 255);
    };
    // Room for "#", six digits and the terminator; byte yields 0 to 255, so each part has exactly
    // two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02lX%02lX%02lX", byte(color.r), byte(color.g), byte(color.b));
    return text;
}

} // namespace orvane
