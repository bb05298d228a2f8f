/*
 * Records outlines as a list of move, line, quadratic, cubic and close elements and measures their
 * tight bounding box. The drawing calls append to the list and track whether there is a current
 * point; a segment without one first adds a move. Ellipses, rectangles and polygons are built from
 * these same calls. Measuring replays the list, following the current point and the subpath's
 * start, and solves for where a curve turns, since its control points may lie well outside it.
 */
#include "platform/scene/Path.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::scene {

namespace {

// The circle-by-Bézier constant: a quarter circle's control points lie this far along the tangents.
constexpr double kappa = 0.5522847498307936;

// Grows a box around points. The first point sets all four edges, so the origin is not included
// unless a point lies there.
struct Extent {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
};

double quadAt(double p0, double p1, double p2, double t) {
    double u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
    double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
void cubicExtremes(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
    // These are the coefficients of the derivative divided by 3, a·t² + b·t + c, which has the
    // same roots.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1) ts.push_back(t);
    };
    // Without a square term the derivative is linear. For 0, 1, 1, 0: a = 0, b = -2, c = 1, so t =
    // 0.5, where the cubic reaches 0.75. With b near zero too, no turning point is reported.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) keep(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the coordinate runs one way along the curve, and its end points bound it.
    if (disc < 0) return;
    double root = std::sqrt(disc);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
}

} // namespace

// Slots a verb does not use are value-initialized when the element is added, so comparing all
// three is sound for shorter verbs too.
bool Path::Element::operator==(const Element& other) const {
    return verb == other.verb && points[0] == other.points[0] && points[1] == other.points[1] &&
           points[2] == other.points[2];
}

Path Path::ellipse(const Rect& bounds) {
    Path path;
    path.addEllipse(bounds);
    return path;
}

Path Path::rect(const Rect& bounds) {
    Path path;
    path.addRect(bounds);
    return path;
}

// No points give an empty path, even when closed is set.
Path Path::polygon(const std::vector<Point>& points, bool closed) {
    Path path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    if (closed) path.close();
    return path;
}

void Path::moveTo(Point p) {
    elements_.push_back({Verb::move, {p}});
    hasCurrentPoint_ = true;
}

// Without a current point the line becomes a move, so the first lineTo draws nothing by itself.
void Path::lineTo(Point p) {
    if (!hasCurrentPoint_) return moveTo(p);
    elements_.push_back({Verb::line, {p}});
}

// Without a current point the curve starts at its own control point.
void Path::quadTo(Point control, Point end) {
    if (!hasCurrentPoint_) moveTo(control);
    elements_.push_back({Verb::quad, {control, end}});
}

void Path::curveTo(Point control1, Point control2, Point end) {
    if (!hasCurrentPoint_) moveTo(control1);
    elements_.push_back({Verb::cubic, {control1, control2, end}});
}

// Closing an empty path or closing twice in a row adds nothing.
void Path::close() {
    if (elements_.empty() || elements_.back().verb == Verb::close) return;
    elements_.push_back({Verb::close, {}});
    // After a close the next segment starts where the subpath began.
    hasCurrentPoint_ = true;
}

// Four cubics, one per quarter, starting and ending at the point of greatest x. Standardizing
// first keeps the radii from being negative. A circle 20 wide has radius 10 and control points
// about 5.52 along each tangent.
void Path::addEllipse(const Rect& bounds) {
    Rect r = bounds.standardized();
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    double kx = rx * kappa, ky = ry * kappa;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addRect(const Rect& bounds) {
    Rect r = bounds.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

Rect Path::bounds() const {
    Extent extent;
    Point current, subpathStart;
    std::vector<double> ts;
    for (const Element& e : elements_) {
        switch (e.verb) {
        case Verb::move:
            current = subpathStart = e.points[0];
            // A move counts towards the box even when no segment follows it.
            extent.add(current);
            break;
        case Verb::line:
            current = e.points[0];
            extent.add(current);
            break;
        case Verb::quad: {
            Point c = e.points[0], end = e.points[1];
            // The start is already in the box as the previous element's end, so only the end and
            // any turning points are added.
            extent.add(end);
            for (int axis = 0; axis < 2; ++axis) {
                double p0 = axis ? current.y : current.x, p1 = axis ? c.y : c.x, p2 = axis ? end.y : end.x;
                double denom = p0 - 2 * p1 + p2;
                // The coordinate changes at an even rate here, so it has no turning point and the
                // division below would be by almost zero.
                if (std::abs(denom) < 1e-12) continue;
                // For 0, 10, 0: denom = -20 and t = 0.5, where the curve reaches 5, half as far as
                // its control point.
                double t = (p0 - p1) / denom;
                if (t > 0 && t < 1)
                    extent.add({quadAt(current.x, c.x, end.x, t), quadAt(current.y, c.y, end.y, t)});
            }
            current = end;
            break;
        }
        case Verb::cubic: {
            Point c1 = e.points[0], c2 = e.points[1], end = e.points[2];
            extent.add(end);
            ts.clear();
            cubicExtremes(current.x, c1.x, c2.x, end.x, ts);
            // Both axes share one list. Each parameter gives a point on the curve, so adding both
            // its coordinates cannot make the box too large.
            cubicExtremes(current.y, c1.y, c2.y, end.y, ts);
            for (double t : ts)
                extent.add({cubicAt(current.x, c1.x, c2.x, end.x, t), cubicAt(current.y, c1.y, c2.y, end.y, t)});
            current = end;
            break;
        }
        case Verb::close:
            // A segment added straight after a close starts here, and its turning points depend on
            // that start.
            current = subpathStart;
            break;
        }
    }
    if (!extent.any) return {};
    return {extent.x0, extent.y0, extent.x1 - extent.x0, extent.y1 - extent.y0};
}

} // namespace orvane::platform::scene
