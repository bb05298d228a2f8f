/*
 * Picks the gradient, tint and focus tint behind the island from the theme or the fixed twilight,
 * and converts the hex colours to fractions.
 */
#include "world/render/WallpaperBackgroundPalette.h"

#include "world/render/RGBComponents.h"
#include "world/theme/ForestTheme.h"

#include <string_view>

namespace orvane {

namespace {

WallpaperBackgroundPalette palette(std::string_view top, std::string_view bottom, std::string_view tint,
                                   double tintOpacity, double focusTint) {
    auto t = rgbComponents(top), b = rgbComponents(bottom), a = rgbComponents(tint);
    // The initialisation is positional and all fields are doubles, so this order must follow the
    // struct's; a swapped pair would still compile.
    return {t.red, t.green, t.blue, b.red, b.green, b.blue, a.red, a.green, a.blue, tintOpacity, focusTint};
}

} // namespace

WallpaperBackgroundPalette backgroundPalette(const ForestTheme& theme, bool isFocusActive, bool usesHalloweenTwilight) {
    // Set before the branches so that the twilight carries the focus tint as well.
    double focusTint = isFocusActive ? 0.18 : 0;
    if (usesHalloweenTwilight) return palette("#1D2132", "#353447", "#211D3A", 0.3, focusTint);
    // The default environment stands in for a missing one only; an environment that lacks a
    // backdrop keeps to the fixed tint at the end.
    const auto& environment = theme.environment ? *theme.environment : ForestThemeEnvironment::defaultEnvironment();
    if (const auto& backdrop = environment.backdropStyle)
        return palette(theme.background.topColorHex, theme.background.bottomColorHex, backdrop->ambientTintColorHex,
                       backdrop->ambientTintOpacity, focusTint);
    return palette(theme.background.topColorHex, theme.background.bottomColorHex, "#D8A947", 0.14, focusTint);
}

} // namespace orvane
