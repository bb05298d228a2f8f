#pragma once

// The fixed colours the scene's layers share, made once.

#include "platform/scene/Color.h"
#include "world/render/WallpaperBackgroundPalette.h"

namespace orvane {

struct ForestSceneColors {
    // The active-tree marker and the completion rings.
    static platform::scene::Color amber() { return {0.96, 0.68, 0.28, 1}; }
    // The marker's track.
    static const platform::scene::Color& markerTrack();
    // The completion glow.
    static const platform::scene::Color& completionGlow();
    // The tint of the sun rays.
    static const platform::scene::Color& sunRayTint();
    // The palette's glow colour, opaque: trees, props and shadows are tinted towards it.
    static platform::scene::Color glow(const WallpaperBackgroundPalette& palette) {
        return {palette.tintRed, palette.tintGreen, palette.tintBlue, 1};
    }
    // The colour the terrain's light is measured against.
    static const platform::scene::Color& terrainReference();
};

} // namespace orvane
