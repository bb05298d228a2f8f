#pragma once

// The shapes the layout catalog builds its reserved areas from.

#include "world/ForestThemePoint.h"

#include <vector>

namespace orvane {

// 20 corners around (cx, cy); corner k sits at angle ((k ÷ 20) × π) × 2.
std::vector<ForestThemePoint> forestEllipsePolygon(ForestThemePoint center, double radiusX, double radiusY);

// The four corners a + n, b + n, b − n, a − n of the strip of half-width `halfWidth` along a → b,
// n being the left normal. A degenerate segment is treated as 0.001 long.
std::vector<ForestThemePoint> forestPathStrip(ForestThemePoint a, ForestThemePoint b, double halfWidth);

// Even-odd rule; a point on a left edge counts as inside, one on a right edge as outside.
bool forestPolygonContains(const std::vector<ForestThemePoint>& polygon, double x, double y);

// Whether any of `points` lies inside `polygon`, each by the rule above. Points clear of the
// polygon's bounding box are settled without walking its edges.
bool forestPolygonContainsAny(const std::vector<ForestThemePoint>& polygon,
                              const std::vector<ForestThemePoint>& points);

} // namespace orvane
