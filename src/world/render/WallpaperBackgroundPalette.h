#pragma once

// The colours behind the island: a top-to-bottom gradient, a tint laid over it and the extra tint
// while a focus session is current. Components are fractions 0 … 1.

namespace orvane {

struct ForestTheme;

struct WallpaperBackgroundPalette {
    double topRed = 0, topGreen = 0, topBlue = 0;
    double bottomRed = 0, bottomGreen = 0, bottomBlue = 0;
    double tintRed = 0, tintGreen = 0, tintBlue = 0;
    double tintOpacity = 0;
    double focusTint = 0;

    bool operator==(const WallpaperBackgroundPalette&) const = default;
};

// The theme's gradient with its environment's ambient tint (the default environment's when it
// has none; a warm 0.14 tint without a backdrop), or, for Halloween, a fixed twilight that ignores
// the theme. The focus tint is 0.18 while a focus session is current.
WallpaperBackgroundPalette backgroundPalette(const ForestTheme& theme, bool isFocusActive, bool usesHalloweenTwilight);

} // namespace orvane
