#pragma once

#include <array>
#include <cstdint>

namespace orvane {

// One of the four six-hour blocks of the day, with the completed focus that started in it.
struct DashboardTimeBlock {
    int startHour = 0; // also what identifies the block
    int endHour = 5;   // included
    double focusSeconds = 0;
    std::int64_t plantedObjects = 0; // sessions that grew an object

    bool operator==(const DashboardTimeBlock&) const = default;

    // 0–5, 6–11, 12–17 and 18–23, empty.
    static std::array<DashboardTimeBlock, 4> emptyBlocks();
    // Adds one completed focus session that started in `hour` (0…23).
    static void add(std::array<DashboardTimeBlock, 4>& blocks, int hour, double countedSeconds, bool grewObject);
};

} // namespace orvane
