/*
 * Draws a tree of nodes and their paths through cairo. drawNode() first tests a node against the
 * visible rectangle, then lets it draw itself, then adds views that are leaving under a
 * transition. fill() and stroke() share one course: skip what would not show, start a new path,
 * append the elements, set the source, then paint. The context's `alpha_` is multiplied into each
 * colour on the way. Linear and radial gradients map to cairo's own patterns, while a sweep is
 * built as a mesh of wedges.
 */
#include "platform/ui/DrawContext.h"

#include "platform/ui/Node.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/LifecycleNodes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::platform::ui {

namespace {

using std::numbers::pi;

RGBA interpolate(const RGBA& a, const RGBA& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The result has at least one stop, in ascending order within 0…1, which colorAt() and
// angularPattern() rely on when they take the first and last. The stable sort keeps stops at one
// location in their given order, so a hard edge keeps its sides.
std::vector<std::pair<double, RGBA>> resolvedStops(const Gradient& g, ColorScheme scheme, double alpha) {
    std::vector<std::pair<double, RGBA>> stops;
    for (auto& s : g.stops) {
        RGBA c = s.color.resolve(scheme);
        c.a *= alpha;
        stops.push_back({std::clamp(finiteOr(s.location, 0), 0.0, 1.0), c});
    }
    std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (stops.empty()) stops.push_back({0, RGBA{0, 0, 0, 0}});
    return stops;
}

// Outside the stops the end colours hold. Between stops at 0.2 and 0.6, t = 0.3 lies (0.3 - 0.2) /
// 0.4 = 0.25 of the way.
RGBA colorAt(const std::vector<std::pair<double, RGBA>>& stops, double t) {
    if (t <= stops.front().first) return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            double span = stops[i].first - stops[i - 1].first;
            return interpolate(stops[i - 1].second, stops[i].second, span > 0 ? (t - stops[i - 1].first) / span : 1);
        }
    }
    return stops.back().second;
}

void addStops(cairo_pattern_t* pattern, const std::vector<std::pair<double, RGBA>>& stops) {
    for (auto& [location, c] : stops) cairo_pattern_add_color_stop_rgba(pattern, location, c.r, c.g, c.b, c.a);
}

// One wedge of a sweep, coloured from `c0` at angle a0 to `c1` at a1.
void addWedge(cairo_pattern_t* mesh, Point center, double radius, double a0, double a1, const RGBA& c0, const RGBA& c1) {
    // The handle length, as a share of the radius, with which one cubic curve follows a circular
    // arc; for 15° it is about 0.087.
    double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    Point p0{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
    Point p1{center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)};
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, center.x, center.y);
    cairo_mesh_pattern_line_to(mesh, p0.x, p0.y);
    cairo_mesh_pattern_curve_to(mesh, p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0),
                                p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1), p1.x, p1.y);
    cairo_mesh_pattern_line_to(mesh, center.x, center.y);
    // Corners 0 and 3 both lie at the centre, 1 and 2 at the ends of the arc. Pairing 0 with 1 and
    // 3 with 2 makes the colour change with the angle, not with the radius.
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0.r, c0.g, c0.b, c0.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0.r, c0.g, c0.b, c0.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1.r, c1.g, c1.b, c1.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1.r, c1.g, c1.b, c1.a);
    cairo_mesh_pattern_end_patch(mesh);
}

cairo_pattern_t* angularPattern(const AngularGradient& g, ColorScheme scheme, double alpha, const Rect& bounds) {
    auto stops = resolvedStops(g.gradient, scheme, alpha);
    Point center = g.center.in(bounds);
    // Reaches 5% past the farthest corner, so that the wedges cover the whole of `bounds` wherever
    // the centre lies.
    double radius = 1;
    for (Point corner : {Point{bounds.minX(), bounds.minY()}, Point{bounds.maxX(), bounds.minY()},
                         Point{bounds.minX(), bounds.maxY()}, Point{bounds.maxX(), bounds.maxY()}})
        radius = std::max(radius, std::hypot(corner.x - center.x, corner.y - center.y) * 1.05);
    double start = finiteOr(g.start.radians, 0), end = finiteOr(g.end.radians, 2 * pi);
    // An end before the start gives no sweep, and more than one turn is cut to one.
    double sweep = std::clamp(end - start, 0.0, 2 * pi);
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    // Wedges span 15° at most, so a sweep of 100° takes 7. Each blends only its two edge colours,
    // so a stop inside a wedge is approximated.
    const int pieces = std::max(4, static_cast<int>(std::ceil(sweep / (pi / 12))));
    for (int i = 0; i < pieces; ++i) {
        double t0 = static_cast<double>(i) / pieces, t1 = static_cast<double>(i + 1) / pieces;
        addWedge(mesh, center, radius, start + sweep * t0, start + sweep * t1, colorAt(stops, t0), colorAt(stops, t1));
    }
    double rest = 2 * pi - sweep;
    // A 270° sweep leaves 90°: 45° after its end and 45° before its start. The threshold skips
    // slivers left by rounding.
    if (rest > 1e-6) {
        // Outside the sweep each half keeps the colour of the nearer end.
        RGBA first = stops.front().second, last = stops.back().second;
        addWedge(mesh, center, radius, start + sweep, start + sweep + rest / 2, last, last);
        addWedge(mesh, center, radius, start - rest / 2, start, first, first);
    }
    return mesh;
}

} // namespace

DrawContext::DrawContext(cairo_t* cairo, double scale, std::optional<Rect> visible)
    : cairo_(cairo), scale_(scale), visible_(visible) {}

// Decided once here, so call it again when the graph's frame state changes. Skipping a subtree
// would also skip the departing views its nodes draw, and moving geometry may not be where the
// reach says.
void DrawContext::setGraph(const detail::GraphState* graph) {
    graph_ = graph;
    skipsSubtrees_ = graph && graph->animator().removals().empty() && !graph->animator().movesGeometry(graph->frameTime());
}

std::optional<Rect> DrawContext::reachOf(const Node& node) const {
    if (transforms_ != 0 || !skipsSubtrees_) return std::nullopt;
    return node.subtreeReach();
}

void DrawContext::drawNode(const Node& node) {
    // A leaf is tested by its frame, a container by the reach of its subtree, since children may
    // lie outside its frame. With no known reach, or under a transform, the node is drawn.
    if (visible_ && transforms_ == 0) {
        if (node.children().empty()) {
            // Strokes and glyphs may reach a little past a leaf's frame.
            Rect reach = node.frame().insetBy(-overhang, -overhang);
            if (reach.intersection(*visible_).isEmpty()) return;
        } else if (skipsSubtrees_ && node.subtreeReach() && node.subtreeReach()->intersection(*visible_).isEmpty()) {
            return;
        }
    }
    node.draw(*this);
    // Views that left under a transition are drawn by their old parent until they are gone.
    if (graph_ && !graph_->animator().removals().empty()) {
        for (auto& r : graph_->animator().removals()) {
            if (r.parent != node.identity()) continue;
            double progress = r.animation.progress(graph_->frameTime() - r.start);
            // A finished removal may still be listed; it is no longer drawn.
            if (progress >= 1) continue;
            if (auto* t = dynamic_cast<const TransitionNode*>(r.node)) t->drawRemoval(*this, progress);
        }
    }
}

// `bounds` is the rectangle in which a gradient's unit points are placed; a plain colour ignores
// it.
void DrawContext::setSource(const Paint& paint, ColorScheme scheme, const Rect& bounds) {
    const auto& value = paint.value();
    if (auto* color = std::get_if<Color>(&value)) {
        RGBA c = color->resolve(scheme);
        cairo_set_source_rgba(cairo_, c.r, c.g, c.b, c.a * alpha_);
        return;
    }
    cairo_pattern_t* pattern = nullptr;
    if (auto* linear = std::get_if<LinearGradient>(&value)) {
        Point a = linear->start.in(bounds), b = linear->end.in(bounds);
        pattern = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
        addStops(pattern, resolvedStops(linear->gradient, scheme, alpha_));
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    } else if (auto* radial = std::get_if<RadialGradient>(&value)) {
        Point c = radial->center.in(bounds);
        pattern = cairo_pattern_create_radial(c.x, c.y, std::max(0.0, finiteOr(radial->startRadius, 0)), c.x, c.y,
                                              std::max(0.0, finiteOr(radial->endRadius, 0)));
        addStops(pattern, resolvedStops(radial->gradient, scheme, alpha_));
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    } else if (auto* angular = std::get_if<AngularGradient>(&value)) {
        pattern = angularPattern(*angular, scheme, alpha_, bounds);
    }
    if (pattern) {
        cairo_set_source(cairo_, pattern);
        // Cairo holds its own reference to the source, so this one, also for the mesh from
        // angularPattern(), is released here.
        cairo_pattern_destroy(pattern);
    }
}

// Adds to cairo's current path without clearing it, so callers start a new one first.
void DrawContext::appendPath(const Path& path) {
    for (auto& e : path.elements()) {
        switch (e.op) {
        case Path::Op::move: cairo_move_to(cairo_, e.points[0].x, e.points[0].y); break;
        case Path::Op::line: cairo_line_to(cairo_, e.points[0].x, e.points[0].y); break;
        case Path::Op::cubic:
            cairo_curve_to(cairo_, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Path::Op::close: cairo_close_path(cairo_); break;
        }
    }
}

// Only a plain colour can count as clear; a gradient is painted even if all its stops are
// transparent.
bool DrawContext::isClear(const Paint& paint, ColorScheme scheme) const {
    auto* color = std::get_if<Color>(&paint.value());
    return color && color->resolve(scheme).a * alpha_ <= 0;
}

void DrawContext::fill(const Path& path, const Paint& paint, ColorScheme scheme, const Rect& bounds) {
    if (path.isEmpty() || isClear(paint, scheme)) return;
    cairo_new_path(cairo_);
    appendPath(path);
    setSource(paint, scheme, bounds);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo_);
}

void DrawContext::stroke(const Path& path, const Paint& paint, const StrokeStyle& style, ColorScheme scheme, const Rect& bounds) {
    double width = finiteOr(style.lineWidth, 0);
    if (path.isEmpty() || width <= 0 || isClear(paint, scheme)) return;
    cairo_new_path(cairo_);
    appendPath(path);
    setSource(paint, scheme, bounds);
    cairo_set_line_width(cairo_, width);
    cairo_set_line_cap(cairo_, style.cap == LineCap::round ? CAIRO_LINE_CAP_ROUND
                              : style.cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cairo_, style.join == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
                                : style.join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cairo_, std::max(1.0, finiteOr(style.miterLimit, 10)));
    // Cairo puts the context into an error state for a negative length or a pattern of zeros. So
    // {4, -1, 2} becomes {4, 2}, and {0, 0} draws a solid line.
    std::vector<double> dash;
    for (double d : style.dash)
        if (std::isfinite(d) && d >= 0) dash.push_back(d);
    bool dashVisible = std::any_of(dash.begin(), dash.end(), [](double d) { return d > 0; });
    if (!dash.empty() && dashVisible)
        cairo_set_dash(cairo_, dash.data(), static_cast<int>(dash.size()), finiteOr(style.dashPhase, 0));
    else
        cairo_set_dash(cairo_, nullptr, 0, 0);
    cairo_stroke(cairo_);
    // Cairo keeps the dash after the stroke, so it is cleared for whatever draws next.
    cairo_set_dash(cairo_, nullptr, 0, 0);
}

} // namespace orvane::platform::ui
