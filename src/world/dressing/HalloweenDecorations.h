#pragma once

// The forest dressed for Halloween: the Halloween image of every decoration, pond prop, the well
// and every tree stage; a scarecrow in the central clearing and lantern posts along the path; and
// points for small props scattered over the grid away from the pond. The table is built once;
// the placements are pure functions of the layout and the grid (counts clamped to 12 … 40), empty
// for a layout without terrain.

#include "world/ForestThemePoint.h"
#include "world/dressing/ForestDecorationSlot.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

struct HalloweenDecorations {
    enum class LandmarkKind { lanternPost, scarecrow };

    struct LandmarkPlacement {
        LandmarkKind kind = LandmarkKind::lanternPost;
        ForestThemePoint point; // fractions of the island
        bool operator==(const LandmarkPlacement&) const = default;
    };

    // Normal image path → Halloween image path, 47 entries, built once on first use (safe under
    // concurrent first use).
    static const std::map<std::string, std::string>& assetSubstitutions();
    // The Halloween image of a path, or the path itself when it has none.
    static std::string substitutedAssetPath(const std::string& assetPath);

    // The scarecrow (when one fits) first, then one to four lantern posts; empty when the routed
    // path has two cells or fewer.
    static std::vector<LandmarkPlacement> landmarkPlacements(std::string_view layoutID, std::int64_t columns,
                                                             std::int64_t rows);
    // One prop point per inner grid cell picked by a cell hash, none beside the pond, in row order.
    static std::vector<ForestThemePoint> scatterPoints(std::string_view layoutID, std::int64_t columns,
                                                       std::int64_t rows);
    // The point of a 0.01 scan nearest the clearing's centre whose 0.036 cross lies in the
    // clearing, at least 0.12 from the landmark, 1.3 cells from every path centre and 0.03 from
    // every decoration; the first in scan order on a tie. None without a template or clearing.
    static std::optional<ForestThemePoint> scarecrowPoint(std::string_view layoutID,
                                                          const std::vector<ForestThemePoint>& pathPoints,
                                                          const std::vector<ForestDecorationSlot>& decorationSlots,
                                                          double landmarkX, double landmarkY, double cellSize);
    // The posts over the side points (A, B) of the lantern candidates, in path order: the
    // candidates nearest 8, 36, 64 and 92 % along, each at most once, alternating sides A and B.
    static std::vector<LandmarkPlacement>
    lanternPosts(const std::vector<std::pair<ForestThemePoint, ForestThemePoint>>& candidateSides);
};

} // namespace orvane
