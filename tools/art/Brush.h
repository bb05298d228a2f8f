#pragma once

#include "art/Color.h"

#include <vector>

typedef struct _cairo cairo_t;

namespace orvane::art {

class Rng;

struct Point {
    double x = 0, y = 0;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    Point operator*(double k) const { return {x * k, y * k}; }
    bool operator==(const Point&) const = default;
};

// Path and paint helpers shared by every painter. Paths are added to the current Cairo path;
// the caller fills or strokes.
namespace brush {

void color(cairo_t* cr, Rgb c, double alpha = 1.0);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);
// A closed smooth curve through the points (Catmull-Rom turned into cubic Béziers).
void smoothClosed(cairo_t* cr, const std::vector<Point>& points);
// An open smooth curve through the points.
void smoothOpen(cairo_t* cr, const std::vector<Point>& points);
// An irregular rounded blob: `n` points around the ellipse, each radius varied by ± wobble.
void blob(cairo_t* cr, double cx, double cy, double rx, double ry, Rng& rng, double wobble, int n = 9);
// The outline of a limb along a smooth spine, `startWidth` wide at its first point and
// `endWidth` at its last, shifted sideways by `offset` × local width.
void limb(cairo_t* cr, const std::vector<Point>& spine, double startWidth, double endWidth, double offset = 0,
          double widthFactor = 1.0);
// A pointed leaf from `base` to `tip`, `width` across its middle.
void leaf(cairo_t* cr, Point base, Point tip, double width);
// A soft round spot: a radial gradient from `alpha` at the centre to transparent at the rim.
void softSpot(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double alpha);
// A vertical gradient fill of the current path from `top` (at y0) to `bottom` (at y1).
void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double alpha = 1.0);
// Fills the current path with a linear gradient from `a` at `from` to `b` at `to`.
void fillGradient(cairo_t* cr, Point from, Rgb a, Point to, Rgb b, double alpha = 1);
// Fills the current path with a radial gradient from `lit` at `centre` to `dark` at `radius`.
void fillRadial(cairo_t* cr, Point centre, double radius, Rgb lit, Rgb dark, double alpha = 1);
// Samples a smooth curve through the points at roughly `step` spacing.
std::vector<Point> sampleSmooth(const std::vector<Point>& points, double step);

} // namespace brush
} // namespace orvane::art
