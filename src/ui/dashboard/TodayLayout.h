#pragma once

// Layout values of the Today page.

#include <vector>

namespace orvane::TodayLayout {

// Where one of today's world elements stands on the world card's stage: its picture is `size`
// points wide and high, raised `lift` points above the stage's bottom edge.
struct TreeSlot {
    double size = 0;
    double lift = 0;
    bool operator==(const TreeSlot&) const = default;
};

// The slots for `count` elements (1 to 4), left to right; none for any other count. The largest
// stands in the middle, so one newest element on the right of a group stays the smaller one.
inline std::vector<TreeSlot> treeSlots(std::size_t count) {
    switch (count) {
    case 1: return {{104, 8}};
    case 2: return {{74, 20}, {104, 8}};
    case 3: return {{74, 20}, {104, 8}, {66, 18}};
    case 4: return {{58, 14}, {74, 20}, {104, 8}, {66, 18}};
    default: return {};
    }
}

} // namespace orvane::TodayLayout
