#pragma once

// A polygon of the island kept free of trees: the central clearing, the pond with its shore, or
// one strip of the path.

#include "world/ForestThemePoint.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestReservedArea {
    enum class Kind { clearing, path, water };

    std::string id;
    Kind kind = Kind::clearing;
    std::vector<ForestThemePoint> points;

    bool operator==(const ForestReservedArea&) const = default;

    // Even-odd rule over the implicitly closed polygon; fewer than three corners contain nothing.
    bool contains(double x, double y) const;
};

std::string_view toString(ForestReservedArea::Kind kind);

} // namespace orvane
