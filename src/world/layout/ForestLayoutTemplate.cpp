/*
 * Checks one tree slot against its template's rules, with the number and range tests ahead of the
 * polygon and grove tests.
 */
#include "world/layout/ForestLayoutTemplate.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {
// Slots up to this number are the groves' blueprint slots; the rest fill the island.
constexpr std::int64_t groveSlotCount = 200;

bool within(double value, double low, double high) { return low <= value && value <= high; }
} // namespace

bool ForestLayoutTemplate::isValidTreeSlot(const ForestSpawnPoint& slot, std::int64_t index) const {
    // The largest index is refused because index + 1 on the next line would overflow.
    if (!slot.priority || index < 0 || index == std::numeric_limits<std::int64_t>::max()) return false;
    if (*slot.priority != index + 1) return false;
    if (slot.allowedTypes.empty()) return false;
    // Both bounds are inclusive, and a NaN coordinate fails because every comparison with it is
    // false.
    if (!within(slot.x, 0.02, 0.98) || !within(slot.y, 0.02, 0.98)) return false;
    if (!within(slot.treeWidthScale, 0.9, 1.1)) return false;
    for (const auto& area : reservedAreas)
        if (area.contains(slot.x, slot.y)) return false;
    if (*slot.priority > groveSlotCount) return true;
    // A template without groves accepts its low-numbered slots anywhere outside the reserved
    // areas.
    if (growableAreas.empty()) return true;
    return std::any_of(growableAreas.begin(), growableAreas.end(),
                       [&](const ForestGrowableArea& grove) { return grove.contains(slot.x, slot.y); });
}

} // namespace orvane
