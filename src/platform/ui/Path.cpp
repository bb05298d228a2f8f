/*
 * Builds paths from four operations (move, line, cubic, close) and answers questions about their
 * geometry. Arcs, ellipses, rounded corners and quadratic curves are all reduced to lines and
 * cubics as they are added, while the current point and the subpath's start are kept up to date
 * for the next call. Measuring and trimming go through `segmentsOf`, which gives each piece a
 * length; hit tests and distances go through `flattened`, which turns curves into short straight
 * lines. Curve lengths and flattened outlines are therefore approximations.
 */
#include "platform/ui/Path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvane::platform::ui {

namespace {

using std::numbers::pi;
// How far along each edge a continuous (smoothed) corner reaches, in multiples of its radius.
constexpr double continuousReach = 1.52866483;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

Point cubicPoint(Point p0, Point c1, Point c2, Point p3, double t) {
    double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
}

// Splits a cubic at t; returns the part before (p0, a1, a2, m) and after (m, b1, b2, p3).
void splitCubic(const std::array<Point, 4>& c, double t, std::array<Point, 4>& before, std::array<Point, 4>& after) {
    Point p01 = lerp(c[0], c[1], t), p12 = lerp(c[1], c[2], t), p23 = lerp(c[2], c[3], t);
    Point p012 = lerp(p01, p12, t), p123 = lerp(p12, p23, t);
    Point m = lerp(p012, p123, t);
    // `c` is still read after `before` is written, so the outputs must be different arrays from
    // the input.
    before = {c[0], p01, p012, m};
    after = {m, p123, p23, c[3]};
}

// Curve length is the sum of this many chords, so it comes out slightly short on a bent curve. The
// table and its reverse lookup must use the same count.
constexpr int cubicSamples = 24;

// Cumulative lengths at t = i / cubicSamples.
std::array<double, cubicSamples + 1> cubicLengths(const std::array<Point, 4>& c) {
    std::array<double, cubicSamples + 1> lengths{};
    Point previous = c[0];
    for (int i = 1; i <= cubicSamples; ++i) {
        Point p = cubicPoint(c[0], c[1], c[2], c[3], static_cast<double>(i) / cubicSamples);
        lengths[i] = lengths[i - 1] + distance(previous, p);
        previous = p;
    }
    return lengths;
}

double parameterAtLength(const std::array<double, cubicSamples + 1>& lengths, double length) {
    if (length <= 0) return 0;
    if (length >= lengths.back()) return 1;
    // The two early returns leave a length strictly inside the table, and its first entry is 0, so
    // `i` is at least 1 and `i - 1` is valid. A length halfway between entries 6 and 7 gives 6.5 /
    // 24, about 0.27.
    auto it = std::lower_bound(lengths.begin(), lengths.end(), length);
    int i = static_cast<int>(it - lengths.begin());
    double l0 = lengths[i - 1], l1 = lengths[i];
    double f = l1 > l0 ? (length - l0) / (l1 - l0) : 0;
    return (i - 1 + f) / cubicSamples;
}

// A drawable piece of a path: a line or a cubic from its start point, with the subpath it is in.
struct Segment {
    bool isCubic = false;
    std::array<Point, 4> points{};  // line: [0] start, [3] end
    double length = 0;
    int subpath = 0;
    bool closes = false;  // the closing line of a closed subpath
};

// A move yields no segment but raises the subpath number, so the first subpath is 0. A close
// yields a real line back to the start, of zero length when the path is already there.
std::vector<Segment> segmentsOf(const std::vector<Path::Element>& elements) {
    std::vector<Segment> segments;
    Point current{}, start{};
    int subpath = -1;
    for (auto& e : elements) {
        switch (e.op) {
        case Path::Op::move:
            current = start = e.points[0];
            ++subpath;
            break;
        case Path::Op::line: {
            Segment s;
            s.points = {current, current, e.points[0], e.points[0]};
            s.length = distance(current, e.points[0]);
            s.subpath = subpath;
            segments.push_back(s);
            current = e.points[0];
            break;
        }
        case Path::Op::cubic: {
            Segment s;
            s.isCubic = true;
            s.points = {current, e.points[0], e.points[1], e.points[2]};
            s.length = cubicLengths(s.points).back();
            s.subpath = subpath;
            segments.push_back(s);
            current = e.points[2];
            break;
        }
        case Path::Op::close: {
            Segment s;
            s.points = {current, current, start, start};
            s.length = distance(current, start);
            s.subpath = subpath;
            s.closes = true;
            segments.push_back(s);
            current = start;
            break;
        }
        }
    }
    return segments;
}

} // namespace

void Path::moveTo(Point p) {
    elements_.push_back({Op::move, {p, {}, {}}});
    current_ = subpathStart_ = p;
    hasCurrent_ = true;
}

void Path::lineTo(Point p) {
    // With no current point there is nothing to draw from, so the first point just starts a
    // subpath.
    if (!hasCurrent_) return moveTo(p);
    elements_.push_back({Op::line, {p, {}, {}}});
    current_ = p;
}

void Path::cubicTo(Point c1, Point c2, Point end) {
    if (!hasCurrent_) moveTo(c1);
    elements_.push_back({Op::cubic, {c1, c2, end}});
    current_ = end;
}

void Path::quadTo(Point control, Point end) {
    if (!hasCurrent_) moveTo(control);
    // The cubic equal to a quadratic has its handles two thirds of the way from each end to the
    // control point. From (0,0) by (3,3) to (6,0), they are (2,2) and (4,2).
    Point c1 = lerp(current_, control, 2.0 / 3.0);
    Point c2 = lerp(end, control, 2.0 / 3.0);
    cubicTo(c1, c2, end);
}

void Path::close() {
    if (!hasCurrent_) return;
    elements_.push_back({Op::close, {}});
    // Drawing may go on without a move: the next line then leaves from the start of the closed
    // subpath.
    current_ = subpathStart_;
}

void Path::addArc(Point center, double radius, Angle start, Angle end, bool clockwise) {
    double a0 = start.radians, a1 = end.radians;
    // An infinite sweep would keep the loops below running forever, so such an arc adds nothing.
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(radius)) return;
    double sweep = a1 - a0;
    // Whole turns are added until the sweep has the sign of the direction: clockwise from 350° to
    // 10° is -340°, which becomes 20°.
    if (clockwise) {
        while (sweep < 0) sweep += 2 * pi;
    } else {
        while (sweep > 0) sweep -= 2 * pi;
    }
    // Angles a full turn or more apart draw exactly one circle. This tests the raw difference,
    // since the loops may have brought it to zero, as for clockwise from 2π to 0.
    if (std::abs(a1 - a0) >= 2 * pi) sweep = clockwise ? 2 * pi : -2 * pi;
    Point first{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
    if (hasCurrent_) lineTo(first); else moveTo(first);
    // One cubic covers at most a quarter turn: 90° takes one, 100° two. The tiny subtraction keeps
    // rounding from adding a piece to an exact multiple, and a zero sweep still gets one.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (pi / 2) - 1e-9)));
    double step = sweep / pieces;
    // Handle length as a fraction of the radius, about 0.552 for a quarter turn. It takes the sign
    // of `step`, which turns the handles round for a counter-clockwise arc.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < pieces; ++i) {
        double b = a + step;
        Point p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        Point p3{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        cubicTo(c1, c2, p3);
        a = b;
    }
}

void Path::addRect(const Rect& r) {
    // Runs in the same direction as the ellipse and rounded rectangle, so where such shapes
    // overlap in one path their windings add up instead of cancelling in `contains`.
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipse(const Rect& r) {
    // A unit circle from 0 clockwise, scaled into the rectangle.
    Path unit;
    unit.addArc({0, 0}, 1, Angle::degrees(0), Angle::degrees(360), true);
    unit.close();
    // For a 100 by 40 rectangle at the origin, x becomes 50x + 50 and y becomes 20y + 20, so the
    // arc's first point (1,0) lands at (100,20).
    addPath(unit.transformed(r.width / 2, 0, 0, r.height / 2, r.midX(), r.midY()));
}

void Path::addRoundedRect(const Rect& r, double radius, RoundedCornerStyle style) {
    // Never below zero, even for a negative size, because `std::clamp` needs its bounds in order.
    double limit = std::max(0.0, std::min(r.width, r.height) / 2);
    radius = std::clamp(finiteOr(radius, 0), 0.0, limit);
    if (radius <= 0) return addRect(r);
    // In a 100 by 40 rectangle the limit is 20: a radius of 13 reaches 19.9 and can be smoothed,
    // one of 14 reaches 21.4 and cannot.
    if (style == RoundedCornerStyle::circular || radius * continuousReach > limit) {
        // Too tight for the smoothed corner: the plain circular corner still fits.
        moveTo({r.minX() + radius, r.minY()});
        // Each arc first draws a line from the current point to its own start, and that makes the
        // straight edges.
        addArc({r.maxX() - radius, r.minY() + radius}, radius, Angle::degrees(-90), Angle::degrees(0));
        addArc({r.maxX() - radius, r.maxY() - radius}, radius, Angle::degrees(0), Angle::degrees(90));
        addArc({r.minX() + radius, r.maxY() - radius}, radius, Angle::degrees(90), Angle::degrees(180));
        addArc({r.minX() + radius, r.minY() + radius}, radius, Angle::degrees(180), Angle::degrees(270));
        close();
        return;
    }
    // Each corner in its own frame: `back` points from the corner along the edge we arrive on,
    // `forward` along the edge we leave on; (a, b) are multiples of the radius along them.
    auto corner = [&](Point c, Point back, Point forward) {
        auto at = [&](double a, double b) {
            return Point{c.x + (a * back.x + b * forward.x) * radius, c.y + (a * back.y + b * forward.y) * radius};
        };
        // The line is the straight edge from the previous corner. The curve mirrors itself about
        // the corner's diagonal, with `a` and `b` swapped in its second half.
        lineTo(at(continuousReach, 0));
        cubicTo(at(1.08849323, 0), at(0.86840689, 0), at(0.66993427, 0.06549600));
        lineTo(at(0.63149399, 0.07491100));
        cubicTo(at(0.37282392, 0.16905899), at(0.16905899, 0.37282392), at(0.07491100, 0.63149399));
        lineTo(at(0.06549600, 0.66993427));
        cubicTo(at(0, 0.86840689), at(0, 1.08849323), at(0, continuousReach));
    };
    // Starts where the last corner ends, so the final close has no visible length.
    moveTo({r.minX() + radius * continuousReach, r.minY()});
    corner({r.maxX(), r.minY()}, {-1, 0}, {0, 1});
    corner({r.maxX(), r.maxY()}, {0, -1}, {-1, 0});
    corner({r.minX(), r.maxY()}, {1, 0}, {0, -1});
    corner({r.minX(), r.minY()}, {0, 1}, {1, 0});
    close();
}

void Path::addCapsule(const Rect& r) {
    addRoundedRect(r, std::min(r.width, r.height) / 2, RoundedCornerStyle::circular);
}

void Path::addPath(const Path& other) {
    // Replayed through the building methods rather than appended, so that the current point and
    // subpath start follow.
    for (auto& e : other.elements_) {
        switch (e.op) {
        case Op::move: moveTo(e.points[0]); break;
        case Op::line: lineTo(e.points[0]); break;
        case Op::cubic: cubicTo(e.points[0], e.points[1], e.points[2]); break;
        case Op::close: close(); break;
        }
    }
}

Rect Path::bounds() const {
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (auto& e : elements_) {
        // Counts the points an operation really uses; the unused ones are zero and would pull the
        // box to the origin. Control points are included, so the box holds the curve but may be
        // larger: (0,0), (0,10), (10,10), (10,0) peaks at y 7.5, yet the box is 10 high.
        int n = e.op == Op::cubic ? 3 : e.op == Op::close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            Point p = e.points[i];
            if (!any) { l = r = p.x; t = b = p.y; any = true; }
            l = std::min(l, p.x); r = std::max(r, p.x);
            t = std::min(t, p.y); b = std::max(b, p.y);
        }
    }
    return {l, t, r - l, b - t};
}

double Path::length() const {
    double total = 0;
    for (auto& s : segmentsOf(elements_)) total += s.length;
    return total;
}

Path Path::trimmed(double from, double to) const {
    from = std::clamp(finiteOr(from, 0), 0.0, 1.0);
    to = std::clamp(finiteOr(to, 0), 0.0, 1.0);
    // The whole path is returned untouched, closes included; a partial trim has open lines in
    // their place.
    if (from <= 0 && to >= 1) return *this;
    Path out;
    if (to <= from) return out;
    auto segments = segmentsOf(elements_);
    double total = 0;
    for (auto& s : segments) total += s.length;
    if (total <= 0) return out;
    // The fractions run over all subpaths together. With two lines of 10, 0.25 to 0.75 means 5 to
    // 15: the first gives its part from 5 to 10, the second from 0 to 5.
    double startLength = from * total, endLength = to * total;
    double position = 0;
    int openSubpath = -1;
    for (auto& s : segments) {
        double s0 = position, s1 = position + s.length;
        position = s1;
        if (s1 <= startLength || s0 >= endLength || s.length <= 0) continue;
        double a = std::max(startLength, s0) - s0, b = std::min(endLength, s1) - s0;
        std::array<Point, 4> piece = s.points;
        if (s.isCubic) {
            auto lengths = cubicLengths(s.points);
            double t0 = parameterAtLength(lengths, a), t1 = parameterAtLength(lengths, b);
            std::array<Point, 4> before, after;
            splitCubic(s.points, t1, before, after);
            if (t0 > 0) {
                // The curve was already cut at `t1`, so `t0` must be restated within what is left:
                // 0.25 of a curve cut at 0.75 becomes 1/3. `after` is just scratch space here.
                double local = t1 > 0 ? t0 / t1 : 0;
                splitCubic(before, local, after, piece);
            } else {
                piece = before;
            }
        } else {
            piece[0] = lerp(s.points[0], s.points[3], a / s.length);
            piece[3] = lerp(s.points[0], s.points[3], b / s.length);
        }
        // Pieces that meet in one subpath stay connected; a new subpath or a gap starts with a
        // move.
        if (openSubpath != s.subpath || !out.hasCurrent_ || !(out.current_ == piece[0])) {
            out.moveTo(piece[0]);
            openSubpath = s.subpath;
        }
        if (s.isCubic) out.cubicTo(piece[1], piece[2], piece[3]); else out.lineTo(piece[3]);
    }
    return out;
}

std::vector<std::vector<Point>> Path::flattened() const {
    std::vector<std::vector<Point>> lines;
    Point current{}, start{};
    for (auto& e : elements_) {
        switch (e.op) {
        case Op::move:
            current = start = e.points[0];
            lines.push_back({current});
            break;
        case Op::line:
            if (lines.empty()) lines.push_back({current});
            lines.back().push_back(e.points[0]);
            current = e.points[0];
            break;
        case Op::cubic:
            if (lines.empty()) lines.push_back({current});
            // Starts at 1 because the curve's first point already ends the polyline.
            for (int i = 1; i <= 16; ++i)
                lines.back().push_back(cubicPoint(current, e.points[0], e.points[1], e.points[2], i / 16.0));
            current = e.points[2];
            break;
        case Op::close:
            // The start is repeated so that `distanceTo` sees the closing edge too.
            if (!lines.empty()) lines.back().push_back(start);
            current = start;
            break;
        }
    }
    return lines;
}

bool Path::contains(Point p) const {
    int winding = 0;
    for (auto& line : flattened()) {
        if (line.size() < 2) continue;
        // Unclosed subpaths are filled as if closed.
        for (std::size_t i = 0; i < line.size(); ++i) {
            Point a = line[i], b = line[(i + 1) % line.size()];
            // Counts edges crossing a ray from the point towards larger x, +1 for growing y and -1
            // for shrinking. One end of each edge is left out, so a shared corner is not counted
            // twice. For (5,5) in a rectangle from (0,0) to (10,10), just the right edge counts,
            // giving 1.
            if (a.y <= p.y) {
                if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
            } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

double Path::distanceTo(Point p) const {
    // Stays infinite for an empty path. Distance is to the outline, so a point inside does not get
    // 0, and an open subpath gets no closing edge, unlike in `contains`.
    double best = std::numeric_limits<double>::infinity();
    for (auto& line : flattened()) {
        if (line.size() == 1) best = std::min(best, distance(line[0], p));
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            Point a = line[i], b = line[i + 1];
            double dx = b.x - a.x, dy = b.y - a.y, lengthSquared = dx * dx + dy * dy;
            // Clamping keeps the nearest point on the edge: for (0,0) to (10,0) and the point
            // (13,4), 1.3 becomes 1 and the distance is 5.
            double t = lengthSquared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0) : 0;
            best = std::min(best, distance({a.x + t * dx, a.y + t * dy}, p));
        }
    }
    return best;
}

Path Path::translated(double dx, double dy) const { return transformed(1, 0, 0, 1, dx, dy); }

Path Path::transformed(double a, double b, double c, double d, double e, double f) const {
    Path out = *this;
    auto map = [&](Point p) { return Point{a * p.x + c * p.y + e, b * p.x + d * p.y + f}; };
    for (auto& el : out.elements_)
        for (auto& p : el.points) p = map(p);
    // The drawing state must move too, or a later line or close would work from the old place.
    out.current_ = map(current_);
    out.subpathStart_ = map(subpathStart_);
    return out;
}

} // namespace orvane::platform::ui
