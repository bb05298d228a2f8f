/*
 * Picks a layout's decorations by comparing each reveal threshold with the clamped tree count, so
 * 130 trees show the same as 100.
 */
#include "world/dressing/ForestLayoutEnvironment.h"

#include <algorithm>

namespace orvane {

std::vector<ForestDecorationSlot> ForestLayoutEnvironment::visibleDecorationSlots(std::int64_t treeCount) const {
    std::int64_t count = std::clamp<std::int64_t>(treeCount, 0, 100);
    std::vector<ForestDecorationSlot> visible;
    for (const auto& slot : decorationSlots)
        if (slot.revealAtTreeCount <= count) visible.push_back(slot);
    return visible;
}

} // namespace orvane
