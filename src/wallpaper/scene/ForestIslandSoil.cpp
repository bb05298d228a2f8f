/*
 * Divides a side into texture repeats: `repeatCount` gives a number that may be fractional, and
 * `segments` turns it into stretches.
 */
#include "wallpaper/scene/ForestIslandSoil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane {

double ForestIslandSoil::repeatCount(double length, double depth, platform::scene::Size art) {
    // Art of 200 by 100 at depth 50 is 100 wide, so a length of 250 gives 2.5 repeats.
    double repeat = depth * art.width / std::max(art.height, 1.0);
    return repeat >= 1 ? std::max(length / repeat, 1.0) : std::max(length, 1.0);
}

std::vector<ForestIslandSoil::Segment> ForestIslandSoil::segments(double repeatCount) {
    std::vector<Segment> out;
    if (!std::isfinite(repeatCount) || repeatCount < 1) return out;
    auto count = static_cast<std::int64_t>(std::ceil(repeatCount));
    for (std::int64_t i = 0; i < count; ++i) {
        double start = std::min(double(i) / repeatCount, 1.0), end = std::min(double(i + 1) / repeatCount, 1.0);
        if (end <= start) continue;
        // For 2.5 repeats the third segment runs from 0.8 to 1 and shows 2.5 * 0.2 = 0.5 of the
        // texture. Shares a rounding error below 1 count as whole.
        double share = repeatCount * (end - start);
        out.push_back({start, end, share < 0.999999 ? share : 1.0});
    }
    return out;
}

} // namespace orvane
