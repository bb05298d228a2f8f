#pragma once

// The size of the active-tree marker's diamond, kept so that the marker's progress line can be
// redrawn without rebuilding the marker.

#include "platform/scene/Size.h"

namespace orvane {

struct ForestWallpaperProgressDiamondGeometry {
    platform::scene::Size size;
    bool operator==(const ForestWallpaperProgressDiamondGeometry&) const = default;
};

} // namespace orvane
