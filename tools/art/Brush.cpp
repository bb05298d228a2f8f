/*
 * Adds shapes to a Cairo path and paints colours and gradients through the context it is given.
 * The smooth curves share one Catmull-Rom form: Bézier segments when they go straight to Cairo,
 * sampled points when limb needs a normal along its spine. The path helpers leave filling to the
 * caller, while softSpot and the gradient fills paint at once and use the path up. Path and source
 * colour live in the context, so a shape must be in the path before a fill helper runs.
 */
#include "art/Brush.h"

#include "art/Random.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art::brush {

void color(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    // A zero radius would make the scale matrix singular, which puts a Cairo context into an error
    // state that stops later drawing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring brings back the matrix but not the path, which Cairo keeps outside the saved
    // state. The ellipse stays in place, and a later stroke has an even width whatever rx and ry
    // are.
    cairo_restore(cr);
}

// Evaluates the curve between p1 and p2; p0 and p3 only shape the tangents. At t = 0 the terms
// reduce to p1 and at t = 1 to p2, so neighbouring segments meet.
static Point catmull(Point p0, Point p1, Point p2, Point p3, double t) {
    double t2 = t * t, t3 = t2 * t;
    auto f = [&](double a, double b, double c, double d) {
        return 0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

// The current point must already be at p1. The tangent there is (p2 - p0) / 2 and a Bézier handle
// is a third of it, hence the sixth.
static void cubicSegment(cairo_t* cr, Point p0, Point p1, Point p2, Point p3) {
    Point c1 = p1 + (p2 - p0) * (1.0 / 6.0);
    Point c2 = p2 - (p3 - p1) * (1.0 / 6.0);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
}

void smoothClosed(cairo_t* cr, const std::vector<Point>& p) {
    size_t n = p.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i)
        cubicSegment(cr, p[(i + n - 1) % n], p[i], p[(i + 1) % n], p[(i + 2) % n]);
    cairo_close_path(cr);
}

void smoothOpen(cairo_t* cr, const std::vector<Point>& p) {
    size_t n = p.size();
    if (n < 2) return;
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i + 1 < n; ++i)
        cubicSegment(cr, p[i == 0 ? 0 : i - 1], p[i], p[i + 1], p[i + 2 < n ? i + 2 : n - 1]);
}

void blob(cairo_t* cr, double cx, double cy, double rx, double ry, Rng& rng, double wobble, int n) {
    std::vector<Point> pts;
    double phase = rng.range(0, 2 * M_PI);
    for (int i = 0; i < n; ++i) {
        double a = phase + 2 * M_PI * i / n;
        double k = 1 + rng.range(-wobble, wobble);
        pts.push_back({cx + std::cos(a) * rx * k, cy + std::sin(a) * ry * k});
    }
    smoothClosed(cr, pts);
}

std::vector<Point> sampleSmooth(const std::vector<Point>& p, double step) {
    std::vector<Point> out;
    size_t n = p.size();
    if (n == 0) return out;
    if (n == 1) return p;
    for (size_t i = 0; i + 1 < n; ++i) {
        Point p0 = p[i == 0 ? 0 : i - 1], p1 = p[i], p2 = p[i + 1], p3 = p[i + 2 < n ? i + 2 : n - 1];
        double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
        // A chord of 10 with step 3 gives 4 samples, at t = 0, 0.25, 0.5 and 0.75. The segment's
        // end is left to the next segment, or to the push after the loop. The floor of 0.25 keeps
        // a zero step from dividing by zero.
        int steps = std::max(1, static_cast<int>(std::ceil(len / std::max(step, 0.25))));
        for (int s = 0; s < steps; ++s) out.push_back(catmull(p0, p1, p2, p3, static_cast<double>(s) / steps));
    }
    out.push_back(p[n - 1]);
    return out;
}

void limb(cairo_t* cr, const std::vector<Point>& spine, double startWidth, double endWidth, double offset,
          double widthFactor) {
    std::vector<Point> s = sampleSmooth(spine, 3.0);
    size_t n = s.size();
    if (n < 2) return;
    // Arc-length parameter so that the taper follows the length, not the point count.
    std::vector<double> along(n, 0.0);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
    double total = std::max(along.back(), 1e-6);
    std::vector<Point> left, right;
    for (size_t i = 0; i < n; ++i) {
        Point d = s[std::min(i + 1, n - 1)] - s[i == 0 ? 0 : i - 1];
        double len = std::max(std::hypot(d.x, d.y), 1e-6);
        Point normal{-d.y / len, d.x / len};
        double t = along[i] / total;
        double w = startWidth + (endWidth - startWidth) * t;
        Point centre = s[i] + normal * (offset * w);
        double half = w * widthFactor * 0.5;
        left.push_back(centre + normal * half);
        right.push_back(centre - normal * half);
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, left[0].x, left[0].y);
    for (size_t i = 1; i < n; ++i) cairo_line_to(cr, left[i].x, left[i].y);
    // A rounded tip.
    Point tip = s[n - 1];
    double endHalf = endWidth * widthFactor * 0.5;
    Point d = s[n - 1] - s[n - 2];
    double a = std::atan2(d.y, d.x);
    // The normal points along a + π/2, so the arc starts where the left side ended and sweeps
    // through the spine's direction to the right side. The right side is then walked backwards to
    // make one loop that does not cross at the tip.
    cairo_arc_negative(cr, tip.x + std::cos(a + M_PI / 2) * offset * endWidth,
                       tip.y + std::sin(a + M_PI / 2) * offset * endWidth, std::max(endHalf, 0.01), a + M_PI / 2,
                       a - M_PI / 2);
    for (size_t i = n; i-- > 0;) cairo_line_to(cr, right[i].x, right[i].y);
    cairo_close_path(cr);
}

void leaf(cairo_t* cr, Point base, Point tip, double width) {
    Point d = tip - base;
    double len = std::hypot(d.x, d.y);
    if (len <= 0) return;
    // Half the width, at right angles to the axis. The curve stays inside its control points: at
    // its halfway parameter a side stands 3/8 × (1.25 + 0.9) ≈ 0.81 of n off the axis, about 8 for
    // a width of 20.
    Point n{-d.y / len * width * 0.5, d.x / len * width * 0.5};
    Point m1 = base + d * 0.3 + n * 1.25, m2 = base + d * 0.3 - n * 1.25;
    Point e1 = base + d * 0.75 + n * 0.9, e2 = base + d * 0.75 - n * 0.9;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, base.x, base.y);
    cairo_curve_to(cr, m1.x, m1.y, e1.x, e1.y, tip.x, tip.y);
    cairo_curve_to(cr, e2.x, e2.y, m2.x, m2.y, base.x, base.y);
    cairo_close_path(cr);
}

void softSpot(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double alpha) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    // Slightly above a straight fall-off, which would leave 0.45 of the alpha here, so the spot
    // keeps a fuller middle.
    cairo_pattern_add_color_stop_rgba(g, 0.55, c.r, c.g, c.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// Outside y0 … y1 the end colours continue, as Cairo pads gradients by default. The gradient stays
// the context's source afterwards, so the next drawing has to set its own colour.
void fillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void fillGradient(cairo_t* cr, Point from, Rgb a, Point to, Rgb b, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void fillRadial(cairo_t* cr, Point centre, double radius, Rgb lit, Rgb dark, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(centre.x, centre.y, 0, centre.x, centre.y, radius);
    cairo_pattern_add_color_stop_rgba(g, 0, lit.r, lit.g, lit.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, dark.r, dark.g, dark.b, alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

} // namespace orvane::art::brush
