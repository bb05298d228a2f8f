#pragma once

// The two slanted shafts of warm light that fall across an ordinary (non-Halloween) wallpaper
// from above its top edge: each ray as designed, and where it lies in a scene of a given size.

#include "platform/scene/Point.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Size.h"

#include <string>
#include <vector>

namespace orvane {

// One light shaft as designed. Widths are fractions of the scene's height, so a ray keeps its
// shape on every screen.
struct ForestWallpaperSunRaySpec {
    std::string id;
    double sourceXFraction = 0;            // x of its top centre, a fraction of the scene's width
    double topWidthHeightFraction = 0;
    double bottomWidthHeightFraction = 0;
    double angleDegrees = 0;               // slant from the vertical, positive to the right going down
    double targetLuminanceDelta = 0;       // how much its peak lifts the sky's top colour

    bool operator==(const ForestWallpaperSunRaySpec&) const = default;

    // "main" and "secondary", in drawing order.
    static const std::vector<ForestWallpaperSunRaySpec>& all();
};

// A ray placed in a scene (scene coordinates, y up). It runs from 6 % above the top edge to 6 %
// below the bottom edge and fades in below the top edge over `topSafeFade` points.
struct ForestWallpaperSunRayLayout {
    platform::scene::Rect frame;
    platform::scene::Point topCenter;
    platform::scene::Point bottomCenter;
    double topWidth = 0;
    double bottomWidth = 0;
    double topSafeFade = 0;

    ForestWallpaperSunRayLayout(const ForestWallpaperSunRaySpec& spec, platform::scene::Size sceneSize);
};

} // namespace orvane
