#include "world/layout/ForestLayoutGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {
using std::numbers::pi;
constexpr int ellipseCorners = 20;
} // namespace

std::vector<ForestThemePoint> forestEllipsePolygon(ForestThemePoint center, double radiusX, double radiusY) {
    std::vector<ForestThemePoint> corners;
    corners.reserve(ellipseCorners);
    for (int k = 0; k < ellipseCorners; ++k) {
        double theta = ((static_cast<double>(k) / ellipseCorners) * pi) * 2;
        corners.push_back({center.x + std::cos(theta) * radiusX, center.y + std::sin(theta) * radiusY});
    }
    return corners;
}

std::vector<ForestThemePoint> forestPathStrip(ForestThemePoint a, ForestThemePoint b, double halfWidth) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double length = std::max(std::sqrt(dy * dy + dx * dx), 0.001);
    ForestThemePoint n{(-dy / length) * halfWidth, (dx / length) * halfWidth};
    return {{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}};
}

bool forestPolygonContains(const std::vector<ForestThemePoint>& polygon, double x, double y) {
    std::size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const ForestThemePoint& pi = polygon[i];
        const ForestThemePoint& pj = polygon[j];
        if ((y < pi.y) != (y < pj.y) && x < pi.x + ((y - pi.y) * (pj.x - pi.x)) / (pj.y - pi.y)) inside = !inside;
    }
    return inside;
}

bool forestPolygonContainsAny(const std::vector<ForestThemePoint>& polygon,
                              const std::vector<ForestThemePoint>& points) {
    if (polygon.size() < 3) return false;
    double minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (const auto& corner : polygon) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    // Below every corner or level with or above the highest, no edge spans the point's y. Beyond
    // the box sideways, every spanning edge falls on one side, and a closed outline has an even
    // number of them. The margin covers the rounding of the edge crossings, which stay within a few
    // units in the last place of the coordinates.
    double margin = 1e-9 * (std::abs(minX) + std::abs(maxX) + 1);
    bool boxed = std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    for (const auto& p : points) {
        if (boxed && (p.y < minY || p.y >= maxY || p.x > maxX + margin || p.x < minX - margin)) continue;
        if (forestPolygonContains(polygon, p.x, p.y)) return true;
    }
    return false;
}

} // namespace orvane
