#pragma once

// The tree that the running focus session is growing, as the wallpaper draws it.

#include <optional>
#include <string>

namespace orvane {

struct WallpaperTreePreview {
    std::optional<std::string> placementId; // the slot the tree will take
    double positionX = 0;
    double positionY = 0;
    std::string treeSpeciesID;
    double progress = 0; // 0 … 1
    bool isPaused = false;
    double plannedDurationSeconds = 0; // sizes the tree
    std::string forestLayoutID;

    bool operator==(const WallpaperTreePreview&) const = default;
};

} // namespace orvane
