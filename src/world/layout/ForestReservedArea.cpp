/*
 * Tests points against a reserved polygon through the shared even-odd routine and names the area
 * kinds as text.
 */
#include "world/layout/ForestReservedArea.h"

#include "world/layout/ForestLayoutGeometry.h"

namespace orvane {

bool ForestReservedArea::contains(double x, double y) const { return forestPolygonContains(points, x, y); }

std::string_view toString(ForestReservedArea::Kind kind) {
    switch (kind) {
    case ForestReservedArea::Kind::clearing: return "clearing";
    case ForestReservedArea::Kind::path: return "path";
    case ForestReservedArea::Kind::water: return "water";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "clearing";
}

} // namespace orvane
