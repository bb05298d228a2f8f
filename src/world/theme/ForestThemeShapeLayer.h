/*
 * Carries a polygon's points, colours and stacking as plain values that compare member by member
 * and convert to and from JSON.
 */
#pragma once

// A filled polygon of the map, optionally outlined.

#include "platform/foundation/JsonFwd.h"
#include "world/ForestThemePoint.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ForestThemeShapeLayer {
    std::string id;
    std::vector<ForestThemePoint> points;
    std::string fillColorHex;
    // Independent of lineWidth: a file may give either one without the other.
    std::optional<std::string> strokeColorHex;
    double opacity = 0;
    double zPosition = 0;
    std::optional<double> lineWidth;

    bool operator==(const ForestThemeShapeLayer&) const = default;

    static ForestThemeShapeLayer fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
