#pragma once

// Where a new tree goes: the slot's id (which the object keeps as its placement), position and
// width scale.

#include <optional>
#include <string>

namespace orvane {

struct WorldPlacementSlot {
    std::optional<std::string> placementId;
    double x = 0;
    double y = 0;
    double treeWidthScale = 1;

    bool operator==(const WorldPlacementSlot&) const = default;
};

} // namespace orvane
