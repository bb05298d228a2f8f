#pragma once

// The short planting effect of a tree a session has just planted. Every effect has an id of its
// own, so the same tree planted again is a new effect.

#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

#include <optional>
#include <string>

namespace orvane {

struct WallpaperCompletionEffect {
    platform::UUID id;
    platform::UUID objectId; // the planted object
    std::optional<std::string> placementId;
    double positionX = 0;
    double positionY = 0;
    std::string treeSpeciesID;
    platform::Date startedAt;
    double duration = standardDuration; // seconds

    static constexpr double standardDuration = 1.2;

    bool operator==(const WallpaperCompletionEffect&) const = default;
};

} // namespace orvane
