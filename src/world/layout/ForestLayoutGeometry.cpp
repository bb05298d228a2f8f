#include "world/layout/ForestLayoutGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {
constexpr double pi = 3.141592653589793;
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

} // namespace orvane
