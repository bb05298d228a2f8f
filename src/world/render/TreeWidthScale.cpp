#include "world/render/TreeWidthScale.h"

#include <array>
#include <cstddef>
#include <utility>

namespace orvane {

namespace {

// (minutes, factor), the factor held flat before the first point and after the last.
constexpr std::array<std::pair<double, double>, 6> sizePoints{{
    {25, 0.90}, {45, 1.04}, {60, 1.15}, {90, 1.175}, {120, 1.20}, {180, 1.30},
}};

} // namespace

double treeWidthScale(double plannedDurationSeconds) {
    if (!(plannedDurationSeconds >= 0)) return sizePoints.front().second;
    double minutes = plannedDurationSeconds / 60;
    if (minutes <= sizePoints.front().first) return sizePoints.front().second;
    for (std::size_t i = 1; i < sizePoints.size(); ++i) {
        auto [m0, f0] = sizePoints[i - 1];
        auto [m1, f1] = sizePoints[i];
        if (minutes <= m1) return (minutes - m0) / (m1 - m0) * (f1 - f0) + f0;
    }
    return sizePoints.back().second;
}

} // namespace orvane
