#pragma once

#include "platform/display/Geometry.h"

#include <optional>

namespace orvane {

// The newest pointer location not yet evaluated; later ones replace it.
struct FennoluxPetMouseLookUpdateBuffer {
    std::optional<platform::display::Point> latestLocation;
};

} // namespace orvane
