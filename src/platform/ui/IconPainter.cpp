/*
 * Draws named symbols as cairo vector shapes on a square of 24 by 24 units. IconPainter::paint
 * maps that square onto the requested box, turns the font weight into a stroke width, looks the
 * name up in a table built on first use, and runs the drawing function found there. The functions
 * draw through a Glyph, whose drawing methods start a fresh path and paint it at once, so the
 * order of calls is the stacking order. Gaps and cut-out marks are made by erasing inside a
 * temporary layer, which leaves what lies behind the icon untouched. The colour comes from the
 * cairo context as the caller left it, and an unknown name gets a crossed box.
 */
#include "platform/ui/IconPainter.h"

#include "platform/ui/DrawContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace orvane::platform::ui {

namespace {

using std::numbers::pi;
// With y pointing down, cairo's angles grow clockwise on screen from the right-hand side: 0 is
// right, 90 is the bottom, 180 is left and -90 is the top. The degree values passed to arcs here
// are read that way.
double rad(double degrees) { return degrees * pi / 180; }

// Drawing on the 24-unit grid of a symbol, with the colour already set as the source.
class Glyph {
public:
    // The cairo context is borrowed: no reference is taken, so a Glyph must not outlive it. The
    // stroke width is in grid units and scales with the picture; 1.8 in a box 48 wide comes out
    // 3.6 wide.
    Glyph(cairo_t* cr, double strokeWidth) : cr_(cr), w_(strokeWidth) {}
    // Drawings use this to size gaps, holes and rounding, so that they keep their proportion to
    // the strokes at every weight.
    double w() const { return w_; }

    // --- Outlines
    void line(double x1, double y1, double x2, double y2, double width = 0) {
        // A path is not part of the state that cairo saves and restores, so anything left over
        // from earlier calls would be stroked along with this line.
        cairo_new_path(cr_);
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        stroke(width);
    }
    // A width of 0 stands for the glyph's own weight. With `closed`, the edge from the last point
    // back to the first is drawn too; without it both ends get round caps. An empty list draws
    // nothing.
    void poly(std::initializer_list<std::pair<double, double>> points, bool closed = false, double width = 0) {
        cairo_new_path(cr_);
        bool first = true;
        for (auto [x, y] : points) {
            if (first) cairo_move_to(cr_, x, y); else cairo_line_to(cr_, x, y);
            first = false;
        }
        if (closed) cairo_close_path(cr_);
        stroke(width);
    }
    void circle(double cx, double cy, double r) {
        // cairo_arc joins its start to the current point with a straight line when there is one,
        // so the path has to be empty first.
        cairo_new_path(cr_);
        cairo_arc(cr_, cx, cy, r, 0, 2 * pi);
        cairo_close_path(cr_);
        stroke();
    }
    // Runs clockwise on screen. When the end angle is smaller than the start, cairo adds full
    // turns to it until it is not.
    void arc(double cx, double cy, double r, double fromDegrees, double toDegrees) {
        cairo_new_path(cr_);
        cairo_arc(cr_, cx, cy, r, rad(fromDegrees), rad(toDegrees));
        stroke();
    }
    // The stroke is centred on the edge, so half of it falls outside the given rectangle: at width
    // 1.8, a left edge at 2.5 has ink from 1.6.
    void rect(double x, double y, double w, double h, double r) {
        roundedRect(x, y, w, h, r);
        stroke();
    }
    // A path built by `build` (in grid units), stroked.
    void path(const std::function<void(cairo_t*)>& build, double width = 0) {
        // `build` starts with no current point and should only append to the path. If it changes
        // the transform it must restore it before returning, because the pen is shaped by the
        // transform in force when the stroke is made.
        cairo_new_path(cr_);
        build(cr_);
        stroke(width);
    }

    // --- Solids
    void dot(double cx, double cy, double r) {
        cairo_new_path(cr_);
        // The square root makes the dot's area, not its radius, grow in step with the stroke
        // width. At the regular width of 1.8 the radius is used as given; at 3.1 it is about 1.31
        // times larger, at 0.9 about 0.71 times.
        cairo_arc(cr_, cx, cy, r * std::sqrt(w_ / 1.8), 0, 2 * pi);
        cairo_fill(cr_);
    }
    // The radius is taken literally, whereas `dot` adjusts it to the weight. That makes this the
    // one to use for badges and for holes whose size is worked out by the caller.
    void fillCircle(double cx, double cy, double r) {
        cairo_new_path(cr_);
        cairo_arc(cr_, cx, cy, r, 0, 2 * pi);
        cairo_fill(cr_);
    }
    void fillRect(double x, double y, double w, double h, double r) {
        roundedRect(x, y, w, h, r);
        cairo_fill(cr_);
    }
    // A solid with softened corners (filled, then outlined with round joins).
    void fillPath(const std::function<void(cairo_t*)>& build, double rounding = 0) {
        cairo_new_path(cr_);
        build(cr_);
        // Filling normally discards the path; preserving it lets the same outline be stroked
        // below.
        cairo_fill_preserve(cr_);
        if (rounding > 0) {
            // The outline is centred on the edge, so the solid grows by half of `rounding` on each
            // side as its corners become round.
            cairo_set_line_width(cr_, rounding);
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr_);
        }
        // Without rounding, the preserved path would still be there.
        cairo_new_path(cr_);
    }

    // Everything drawn inside `draw` lands in a layer; `cut` calls inside it erase.
    void layer(const std::function<void()>& draw) {
        // The group is a transparent temporary surface that starts with the current colour, so
        // erasing in it cannot reach what was painted before. Popping it makes the layer itself
        // the source; the outer save and restore bring the colour back for the strokes that
        // follow. Layers may be nested.
        cairo_save(cr_);
        cairo_push_group(cr_);
        draw();
        cairo_pop_group_to_source(cr_);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }
    // DEST_OUT removes what is already there according to the alpha of the new drawing, so the
    // shape acts as an eraser and its hue is irrelevant. Call it inside `layer`, after the parts
    // to be cut; outside one it would erase the surface behind the icon.
    void cut(const std::function<void()>& draw) {
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
        draw();
        cairo_restore(cr_);
    }
    // A slash from top-leading to bottom-trailing with a clear gap beside it.
    void slash(double x1 = 4, double y1 = 3.5, double x2 = 20, double y2 = 20.5) {
        // The eraser is three strokes wide and the line one, which leaves one stroke width clear
        // on each side: at 1.8, 5.4 is erased and 1.8 drawn back in the middle. It belongs inside
        // a layer, after the picture it crosses.
        cut([&] { line(x1, y1, x2, y2, w_ * 3); });
        line(x1, y1, x2, y2);
    }
    // An arc with an arrowhead at its end (or start), in the direction of travel.
    void arrowArc(double cx, double cy, double r, double from, double to, bool clockwise, bool headAtEnd) {
        cairo_new_path(cr_);
        // Either call adjusts the end angle by full turns to suit its direction. From 220 to -85
        // counterclockwise sweeps 305 degrees, the same amount as from -40 to 265 clockwise.
        if (clockwise) cairo_arc(cr_, cx, cy, r, rad(from), rad(to));
        else cairo_arc_negative(cr_, cx, cy, r, rad(from), rad(to));
        stroke();
        double a = rad(headAtEnd ? to : from);
        double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        // Travel direction at the head.
        double dir = clockwise ? 1 : -1;
        // A head at the start has to point out of the arc's open end, which is against the
        // direction of travel.
        if (!headAtEnd) dir = -dir;
        // This is the tangent of the circle at angle a. Going clockwise at angle 0, the rightmost
        // point, it gives (0, 1), which is straight down on screen.
        double tx = -std::sin(a) * dir, ty = std::cos(a) * dir;
        arrowHead(px, py, tx, ty);
    }
    // Two arms behind a tip, pointing along (dx, dy).
    void arrowHead(double x, double y, double dx, double dy, double length = 4.2) {
        // The direction may have any length except zero, as it is divided by that length here.
        double n = std::hypot(dx, dy);
        dx /= n;
        dy /= n;
        double c = std::cos(rad(42)), s = std::sin(rad(42));
        // The arms are the reversed direction turned 42 degrees to either side. For a tip pointing
        // right, (1, 0), they are (-0.743, -0.669) and (-0.743, 0.669); at length 4.2 they end
        // 3.12 behind the tip and 2.81 above and below it.
        double ax = -dx * c + dy * s, ay = -dy * c - dx * s;
        double bx = -dx * c - dy * s, by = -dy * c + dx * s;
        poly({{x + ax * length, y + ay * length}, {x, y}, {x + bx * length, y + by * length}});
    }
    void arrow(double x1, double y1, double x2, double y2) {
        line(x1, y1, x2, y2);
        arrowHead(x2, y2, x2 - x1, y2 - y1);
    }

    // For drawings that need their own transform, group or line settings. They must leave the
    // transform, operator and source as they found them, since later calls on the Glyph rely on
    // these.
    cairo_t* cr() const { return cr_; }

private:
    // Width, cap and join are set on each call because other code here changes them on the same
    // context. Round caps carry a line half its width past both end points, which the coordinates
    // in the table allow for. Stroking also empties the path.
    void stroke(double width = 0) {
        cairo_set_line_width(cr_, width > 0 ? width : w_);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr_);
    }
    void roundedRect(double x, double y, double w, double h, double r) {
        // The radius is held to half the shorter side, where the ends become half circles: a bar
        // 2.6 high with radius 1.3 is a pill. With radius 0 the arcs shrink to the four corner
        // points.
        r = std::min({r, w / 2, h / 2});
        cairo_new_path(cr_);
        // Only the corners are drawn explicitly. cairo links each arc to the end of the previous
        // one with a straight line, and closing the path adds the last side, so the clockwise
        // order of the arcs matters.
        cairo_arc(cr_, x + w - r, y + r, r, rad(-90), 0);
        cairo_arc(cr_, x + w - r, y + h - r, r, 0, rad(90));
        cairo_arc(cr_, x + r, y + h - r, r, rad(90), rad(180));
        cairo_arc(cr_, x + r, y + r, r, rad(180), rad(270));
        cairo_close_path(cr_);
    }
    cairo_t* cr_;
    double w_;
};

using Draw = std::function<void(Glyph&)>;

// --- Shared pieces

void checkmark(Glyph& g, double scale, double cx, double cy) {
    // Scales the tick about the grid's centre (12, 12) and moves that centre to (cx, cy). With
    // scale 0.6 at (12, 12.2), the point (5, 12.5) lands on (7.8, 12.5). The stroke width is not
    // scaled.
    auto p = [&](double x, double y) { return std::pair{cx + (x - 12) * scale, cy + (y - 12) * scale}; };
    g.poly({p(5, 12.5), p(10, 17.5), p(19, 6.5)});
}

// `half` is the reach from the centre along each axis, so 6.5 about (12, 12) runs from 5.5 to
// 18.5.
void xmark(Glyph& g, double half, double cx = 12, double cy = 12) {
    g.line(cx - half, cy - half, cx + half, cy + half);
    g.line(cx + half, cy - half, cx - half, cy + half);
}

// The dome is left open at the bottom, where the wide rim line just below its ends closes it. The
// clapper is an arc from 20 to 160 degrees, which passes through 90 and so hangs downwards.
void bell(Glyph& g) {
    g.path([](cairo_t* c) {
        cairo_move_to(c, 6.5, 16.75);
        cairo_line_to(c, 6.5, 11);
        cairo_curve_to(c, 6.5, 7.6, 8.8, 5.2, 12, 5.2);
        cairo_curve_to(c, 15.2, 5.2, 17.5, 7.6, 17.5, 11);
        cairo_line_to(c, 17.5, 16.75);
    });
    g.line(4.5, 17.25, 19.5, 17.25);
    g.line(12, 3, 12, 5.2);
    g.arc(12, 18.4, 2.2, 20, 160);
}

// The header line and the two binding ticks sit at fixed distances from the top edge, while the
// ticks' horizontal places follow the width: for x 2.5 and width 15 they are at 7 and 13. The
// ticks rise 1.8 above y, so leave room there.
void calendarBody(Glyph& g, double x, double y, double w, double h) {
    g.rect(x, y, w, h, 2.5);
    g.line(x, y + 4.5, x + w, y + 4.5);
    g.line(x + w * 0.3, y - 1.8, x + w * 0.3, y + 1.6);
    g.line(x + w * 0.7, y - 1.8, x + w * 0.7, y + 1.6);
}

// The stand reaches 3.3 below the given rectangle, which must leave space for it: a screen from
// 3.5 with height 13.5 has its foot at 20.3.
void monitor(Glyph& g, double x, double y, double w, double h) {
    g.rect(x, y, w, h, 2);
    g.line(x + w / 2, y + h, x + w / 2, y + h + 3);
    g.line(x + w / 2 - 4, y + h + 3.3, x + w / 2 + 4, y + h + 3.3);
}

// Appends the outline without painting it. The tab takes the first 36% of the width, then the top
// edge slopes down to 2.4 lower at 46%. For x 2.5 and width 19 the tab ends at 9.34 and the lower
// edge begins at 11.24. The corner size is fixed and does not follow the width.
void folderShape(cairo_t* c, double x, double y, double w, double h) {
    double r = 1.6;
    cairo_move_to(c, x, y + r);
    cairo_curve_to(c, x, y + 0.6, x + 0.6, y, x + r, y);
    cairo_line_to(c, x + w * 0.36, y);
    cairo_line_to(c, x + w * 0.46, y + 2.4);
    cairo_line_to(c, x + w - r, y + 2.4);
    cairo_curve_to(c, x + w - 0.6, y + 2.4, x + w, y + 3.0, x + w, y + 2.4 + r);
    cairo_line_to(c, x + w, y + h - r);
    cairo_curve_to(c, x + w, y + h - 0.6, x + w - 0.6, y + h, x + w - r, y + h);
    cairo_line_to(c, x + r, y + h);
    cairo_curve_to(c, x + 0.6, y + h, x, y + h - 0.6, x, y + h - r);
    cairo_close_path(c);
}

void folder(Glyph& g, double x, double y, double w, double h) {
    g.path([&](cairo_t* c) { folderShape(c, x, y, w, h); });
    g.line(x, y + 5, x + w, y + 5);
}

// `dx` slides the whole shape sideways to balance what is drawn beside it. The body spans 3 to
// 11.5 before the shift: 1.5 brings it nearer the middle under a slash, and -0.5 moves it left to
// make room for the sound waves.
void speaker(Glyph& g, double dx) {
    g.path([&](cairo_t* c) {
        cairo_move_to(c, 3 + dx, 9.25);
        cairo_line_to(c, 6.8 + dx, 9.25);
        cairo_line_to(c, 11.5 + dx, 5);
        cairo_line_to(c, 11.5 + dx, 19);
        cairo_line_to(c, 6.8 + dx, 14.75);
        cairo_line_to(c, 3 + dx, 14.75);
        cairo_close_path(c);
    });
}

// Appends the path only, so that one shape can serve as both an outline and a solid. It runs from
// the base at (5, 19) to the tip at (20, 4), the diagonal along which callers draw the stem and
// vein.
void leafShape(cairo_t* c) {
    cairo_move_to(c, 5, 19);
    cairo_curve_to(c, 4, 11, 9, 4.5, 20, 4);
    cairo_curve_to(c, 20.5, 14, 14, 19.8, 5, 19);
    cairo_close_path(c);
}

void eyeShape(cairo_t* c) {
    cairo_move_to(c, 2.5, 12);
    cairo_curve_to(c, 5, 7.2, 8.4, 5, 12, 5);
    cairo_curve_to(c, 15.6, 5, 19, 7.2, 21.5, 12);
    cairo_curve_to(c, 19, 16.8, 15.6, 19, 12, 19);
    cairo_curve_to(c, 8.4, 19, 5, 16.8, 2.5, 12);
    cairo_close_path(c);
}

void lockBody(Glyph& g, bool filled) {
    g.path([](cairo_t* c) {
        cairo_move_to(c, 8, 10.5);
        cairo_line_to(c, 8, 7.5);
        // From pi to 2 pi the arc goes over the top. cairo draws the left leg up to its start, so
        // the two legs and the bow form one stroke.
        cairo_arc(c, 12, 7.5, 4, pi, 2 * pi);
        cairo_line_to(c, 16, 10.5);
    });
    // The solid body is half a unit larger on each side than the outlined one, as it has no stroke
    // to widen it.
    if (filled) g.fillRect(4.5, 10, 15, 11, 2.5);
    else g.rect(5, 10.5, 14, 10, 2.5);
}

// Only the body is built here; the cap line and the needle are strokes added by the callers, so
// they keep the same weight in the outlined and the filled symbol.
void pinBody(cairo_t* c) {
    cairo_move_to(c, 9, 3.5);
    cairo_line_to(c, 9, 8.5);
    cairo_line_to(c, 6, 13.5);
    cairo_line_to(c, 18, 13.5);
    cairo_line_to(c, 15, 8.5);
    cairo_line_to(c, 15, 3.5);
    cairo_close_path(c);
}

void cupBody(cairo_t* c) {
    cairo_move_to(c, 4.5, 8);
    cairo_line_to(c, 16.5, 8);
    cairo_line_to(c, 16.5, 12);
    cairo_curve_to(c, 16.5, 15.3, 13.8, 17.5, 10.5, 17.5);
    cairo_curve_to(c, 7.2, 17.5, 4.5, 15.3, 4.5, 12);
    cairo_close_path(c);
}

// The outline between two arcs: the part of circle A outside circle B.
void crescent(cairo_t* c, double ax, double ay, double ar, double bx, double by, double br) {
    // Finds where the two circles cross. `a` is the distance from A's centre to the line through
    // both crossing points, and `h` is half the distance between those points. For A at (11, 13)
    // with radius 8.5 and B at (16.5, 7.5) with radius 7, d is about 7.78, a 5.38 and h 6.58. The
    // centres must differ, as d is a divisor.
    double dx = bx - ax, dy = by - ay, d = std::hypot(dx, dy);
    double a = (ar * ar - br * br + d * d) / (2 * d);
    // Circles that do not cross would give a negative number here; it is held at zero, and the two
    // points then coincide.
    double h = std::sqrt(std::max(0.0, ar * ar - a * a));
    double mx = ax + a * dx / d, my = ay + a * dy / d;
    double p1x = mx + h * dy / d, p1y = my - h * dx / d;
    double p2x = mx - h * dy / d, p2y = my + h * dx / d;
    double a1 = std::atan2(p1y - ay, p1x - ax), a2 = std::atan2(p2y - ay, p2x - ax);
    double b1 = std::atan2(p1y - by, p1x - bx), b2 = std::atan2(p2y - by, p2x - bx);
    cairo_new_path(c);
    // Goes clockwise from the second crossing to the first along the part of A away from B, then
    // back counterclockwise along the part of B that lies inside A. In the example above, A's arc
    // runs from about 6 to 264 degrees. Swapping the directions or the end points would trace a
    // different region.
    cairo_arc(c, ax, ay, ar, a2, a1);
    cairo_arc_negative(c, bx, by, br, b1, b2);
    cairo_close_path(c);
}

// Each side is a curve whose two control points share one spot, 0.15 r from the centre on both
// axes, which pulls the sides inwards and leaves four thin points. It is filled without rounding,
// so the tips stay sharp and the size does not depend on the weight.
void sparkle(Glyph& g, double cx, double cy, double r) {
    g.fillPath([&](cairo_t* c) {
        cairo_move_to(c, cx, cy - r);
        cairo_curve_to(c, cx + r * 0.15, cy - r * 0.15, cx + r * 0.15, cy - r * 0.15, cx + r, cy);
        cairo_curve_to(c, cx + r * 0.15, cy + r * 0.15, cx + r * 0.15, cy + r * 0.15, cx, cy + r);
        cairo_curve_to(c, cx - r * 0.15, cy + r * 0.15, cx - r * 0.15, cy + r * 0.15, cx - r, cy);
        cairo_curve_to(c, cx - r * 0.15, cy - r * 0.15, cx - r * 0.15, cy - r * 0.15, cx, cy - r);
        cairo_close_path(c);
    });
}

// Ten corners, 36 degrees apart, alternate between the outer and inner radius, starting with an
// outer one at the top. A five-pointed star reaches less far down than up: with centre y 12.8 and
// outer radius 9.8 it spans 3.0 to about 20.7, which is why its centre is set below 12.
void starPath(cairo_t* c, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        double a = rad(-90 + i * 36);
        if (i == 0) cairo_move_to(c, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(c, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(c);
}

// The upright side is at x1 and the tip at x2, halfway between y1 and y2. Rounding pushes the
// edges out by half its value, so a side at 6 with rounding 1.8 starts at 5.1.
void playTriangle(Glyph& g, double x1, double y1, double x2, double y2, double rounding) {
    g.fillPath([&](cairo_t* c) {
        cairo_move_to(c, x1, y1);
        cairo_line_to(c, x2, (y1 + y2) / 2);
        cairo_line_to(c, x1, y2);
        cairo_close_path(c);
    }, rounding);
}

void squareWithArrow(Glyph& g) {
    g.layer([&] {
        g.rect(3.5, 3.5, 17, 17, 3.5);
        // Erases the upper right part of the frame to free the space for the arrow. The arrow is
        // drawn after the layer has closed, otherwise it would be erased as well.
        g.cut([&] { g.fillRect(12.5, 0, 12, 11.5, 0); });
    });
    g.line(10, 14, 20, 4);
    g.poly({{13.5, 4}, {20, 4}, {20, 10.5}});
}

void rectangleOnRectangle(Glyph& g) {
    g.layer([&] {
        g.rect(7.5, 3.5, 14, 11, 2.2);
        // The hole is the front rectangle grown by one stroke width on each side. The front
        // outline covers half of that, so a gap of half a stroke remains, 0.9 at width 1.8. These
        // numbers must follow those of the front rectangle below.
        g.cut([&] { g.fillRect(2.5 - g.w(), 8.5 - g.w(), 14 + 2 * g.w(), 11 + 2 * g.w(), 2.2 + g.w()); });
    });
    g.rect(2.5, 8.5, 14, 11, 2.2);
}

// Computes the outline as a difference of two solids, because the handle, head and notch are
// separate overlapping shapes and stroking each would show the lines inside.
void outlinedWrench(Glyph& g) {
    // A solid wrench minus the same wrench drawn thinner leaves its outline.
    auto silhouette = [&](double grow) {
        cairo_t* c = g.cr();
        cairo_new_path(c);
        cairo_move_to(c, 5, 19);
        cairo_line_to(c, 13.2, 10.8);
        // `grow` moves every edge outwards by that amount, or inwards when negative, so it counts
        // twice in a width and once in a radius. The notch is empty space and changes the other
        // way. With grow -1.8 the handle goes from 4.4 to 0.8, the head radius from 5.4 to 3.6 and
        // the notch from 4.2 to 7.8.
        cairo_set_line_width(c, 4.4 + 2 * grow);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c);
        g.fillCircle(15.6, 8.4, 5.4 + grow);
        cairo_save(c);
        cairo_set_operator(c, CAIRO_OPERATOR_DEST_OUT);
        cairo_new_path(c);
        cairo_move_to(c, 17.6, 6.4);
        cairo_line_to(c, 21.5, 2.5);
        cairo_set_line_width(c, 4.2 - 2 * grow);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c);
        cairo_restore(c);
    };
    cairo_t* c = g.cr();
    cairo_save(c);
    cairo_push_group(c);
    silhouette(0);
    // The thinner wrench needs a group of its own: its notch is erased with DEST_OUT, and that
    // must not touch the full wrench already in the outer group.
    cairo_push_group(c);
    silhouette(-g.w());
    cairo_pattern_t* inner = cairo_pop_group(c);
    // Saves and restores inside a group have to balance before it is popped, or cairo reports an
    // error. This pair also confines the eraser operator and the borrowed source to the single
    // paint.
    cairo_save(c);
    cairo_set_operator(c, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source(c, inner);
    cairo_paint(c);
    cairo_restore(c);
    // cairo_pop_group hands over a reference that the caller must release.
    cairo_pattern_destroy(inner);
    cairo_pop_group_to_source(c);
    cairo_paint(c);
    cairo_restore(c);
}

const std::map<std::string, Draw, std::less<>>& glyphs() {
    // Built on the first call and kept for the rest of the program, so returned references stay
    // valid. The transparent comparison lets a string_view be looked up without making a string. A
    // new symbol needs just an entry here; when a name occurs twice, the map keeps one entry and
    // drops the other.
    static const std::map<std::string, Draw, std::less<>> table = {
        {"arrow.clockwise", [](Glyph& g) { g.arrowArc(12, 12.5, 7.5, -40, 265, true, true); }},
        {"arrow.counterclockwise", [](Glyph& g) { g.arrowArc(12, 12.5, 7.5, 220, -85, false, true); }},
        {"arrow.up.and.down", [](Glyph& g) {
             g.line(12, 3.5, 12, 20.5);
             g.poly({{7.5, 8}, {12, 3.5}, {16.5, 8}});
             g.poly({{7.5, 16}, {12, 20.5}, {16.5, 16}});
         }},
        {"arrow.up.forward.square", squareWithArrow},
        {"arrow.up.right.square", squareWithArrow},
        {"arrow.up.left.and.arrow.down.right", [](Glyph& g) {
             g.line(4.5, 4.5, 10, 10);
             g.poly({{4.5, 10.5}, {4.5, 4.5}, {10.5, 4.5}});
             g.line(14, 14, 19.5, 19.5);
             g.poly({{13.5, 19.5}, {19.5, 19.5}, {19.5, 13.5}});
         }},
        {"bell.slash", [](Glyph& g) {
             g.layer([&] {
                 bell(g);
                 g.slash();
             });
         }},
        {"book", [](Glyph& g) {
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 12, 6.5);
                 cairo_curve_to(c, 9.5, 5, 6, 4.5, 2.5, 5);
                 cairo_line_to(c, 2.5, 18.5);
                 cairo_curve_to(c, 6, 18, 9.5, 18.5, 12, 20);
                 cairo_curve_to(c, 14.5, 18.5, 18, 18, 21.5, 18.5);
                 cairo_line_to(c, 21.5, 5);
                 cairo_curve_to(c, 18, 4.5, 14.5, 5, 12, 6.5);
                 cairo_close_path(c);
             });
             g.line(12, 6.5, 12, 20);
         }},
        {"briefcase", [](Glyph& g) {
             g.rect(2.5, 7.5, 19, 13, 2.5);
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 8.75, 7.5);
                 cairo_line_to(c, 8.75, 5.5);
                 cairo_curve_to(c, 8.75, 4.7, 9.3, 4.2, 10, 4.2);
                 cairo_line_to(c, 14, 4.2);
                 cairo_curve_to(c, 14.7, 4.2, 15.25, 4.7, 15.25, 5.5);
                 cairo_line_to(c, 15.25, 7.5);
             });
             g.line(2.5, 13, 21.5, 13);
         }},
        {"calendar.badge.clock", [](Glyph& g) {
             g.layer([&] {
                 calendarBody(g, 2.5, 5, 15, 14.5);
                 // The hole leaves a ring around the clock. At width 1.8 its radius is 7.7, while
                 // the clock's circle of radius 4.6 has its outer edge at 5.5, so 2.2 stays clear.
                 g.cut([&] { g.fillCircle(17.5, 17.5, 5 + g.w() * 1.5); });
             });
             g.circle(17.5, 17.5, 4.6);
             g.poly({{17.5, 15}, {17.5, 17.5}, {19.3, 18.6}}, false, g.w() * 0.85);
         }},
        {"chart.bar", [](Glyph& g) {
             // For each bar, y plus height gives 20.5, which keeps them on one base line; change
             // the two values together.
             g.rect(3.5, 13, 4, 7.5, 1);
             g.rect(10, 8, 4, 12.5, 1);
             g.rect(16.5, 3.5, 4, 17, 1);
         }},
        {"chart.bar.xaxis", [](Glyph& g) {
             g.line(2.5, 21, 21.5, 21);
             // These bars share a base at 17.8, clear of the axis line at 21.
             g.rect(4.5, 11, 3.6, 6.8, 0.9);
             g.rect(10.2, 5, 3.6, 12.8, 0.9);
             g.rect(15.9, 8.5, 3.6, 9.3, 0.9);
         }},
        {"checkmark", [](Glyph& g) { checkmark(g, 1, 12, 12); }},
        {"checkmark.circle", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             checkmark(g, 0.6, 12, 12.2);
         }},
        {"checkmark.circle.fill", [](Glyph& g) {
             g.layer([&] {
                 g.fillCircle(12, 12, 10.5);
                 // The tick is used as an eraser, so the background shows through it and no second
                 // colour is needed.
                 g.cut([&] { checkmark(g, 0.6, 12, 12.2); });
             });
         }},
        {"chevron.down", [](Glyph& g) { g.poly({{5.5, 9}, {12, 15.5}, {18.5, 9}}); }},
        {"chevron.up", [](Glyph& g) { g.poly({{5.5, 15}, {12, 8.5}, {18.5, 15}}); }},
        {"chevron.left", [](Glyph& g) { g.poly({{15, 5.5}, {8.5, 12}, {15, 18.5}}); }},
        {"chevron.right", [](Glyph& g) { g.poly({{9, 5.5}, {15.5, 12}, {9, 18.5}}); }},
        {"clock", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             g.poly({{12, 6.5}, {12, 12}, {15.5, 14.5}});
         }},
        {"clock.arrow.circlepath", [](Glyph& g) {
             // The end angle 160 is below the start at 195, so the arc runs on to 520: a sweep of
             // 325 degrees with a gap of 35 on the left. The head sits at the start and points out
             // of the arc, nearly straight down.
             g.arrowArc(12.5, 12, 8.5, 195, 160, true, false);
             g.poly({{12.5, 7.5}, {12.5, 12}, {15.5, 14}});
         }},
        {"cup.and.saucer", [](Glyph& g) {
             g.path(cupBody);
             g.arc(17, 11, 2.6, -80, 85);
             g.line(3, 20.5, 19, 20.5);
         }},
        {"cup.and.saucer.fill", [](Glyph& g) {
             // Rounding by the stroke width makes the solid reach as far out as the outlined cup
             // does, half a stroke beyond the path.
             g.fillPath(cupBody, g.w());
             g.arc(17, 11, 2.6, -80, 85);
             g.fillRect(2.5, 19.2, 17, 2.6, 1.3);
         }},
        {"dial.medium", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             g.line(12, 12, 16.3, 7.7);
             g.dot(12, 12, 1.6);
             g.dot(5.5, 16.5, 0.9);
             g.dot(18.5, 16.5, 0.9);
         }},
        {"display", [](Glyph& g) { monitor(g, 2.5, 3.5, 19, 13.5); }},
        {"display.2", [](Glyph& g) {
             g.layer([&] {
                 g.rect(8.5, 2.5, 13, 9.5, 1.8);
                 // Clears the place of the front screen from the rear one, with half a stroke of
                 // space left around the front outline. The figures repeat those of the `monitor`
                 // call below and must change with them.
                 g.cut([&] { g.fillRect(1.5 - g.w(), 7 - g.w(), 15 + 2 * g.w(), 10.5 + 2 * g.w(), 1.8 + g.w()); });
             });
             monitor(g, 1.5, 7, 15, 10.5);
         }},
        {"ellipsis", [](Glyph& g) {
             g.dot(5, 12, 1.9);
             g.dot(12, 12, 1.9);
             g.dot(19, 12, 1.9);
         }},
        {"exclamationmark.circle", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             g.line(12, 7, 12, 13);
             g.dot(12, 16.6, 1.3);
         }},
        {"exclamationmark.triangle", [](Glyph& g) {
             g.poly({{12, 3.5}, {21.5, 19.8}, {2.5, 19.8}}, true);
             g.line(12, 9.5, 12, 14);
             g.dot(12, 17, 1.2);
         }},
        {"exclamationmark.triangle.fill", [](Glyph& g) {
             g.layer([&] {
                 g.fillPath([](cairo_t* c) {
                     cairo_move_to(c, 12, 3.2);
                     cairo_line_to(c, 21.8, 20);
                     cairo_line_to(c, 2.2, 20);
                     cairo_close_path(c);
                 }, 2.2);
                 g.cut([&] {
                     // The erased bar stays at least 2 units wide: at the lightest weight of 0.9
                     // it is 2.0, and from 2.0 upwards it follows the weight.
                     g.line(12, 9.3, 12, 13.8, std::max(2.0, g.w()));
                     g.dot(12, 16.9, 1.35);
                 });
             });
         }},
        {"externaldrive.badge.exclamationmark", [](Glyph& g) {
             g.layer([&] {
                 g.rect(2.5, 10, 16, 9, 2.2);
                 g.line(5.5, 15.5, 9, 15.5);
                 g.dot(15, 15.5, 1.1);
                 g.cut([&] { g.fillCircle(18, 7, 5.2 + g.w()); });
             });
             // The badge has its own layer so that its mark is cut from the disc alone. The hole
             // made for it in the drive is one stroke width larger in radius, which leaves a clear
             // ring.
             g.layer([&] {
                 g.fillCircle(18, 7, 5.2);
                 g.cut([&] {
                     g.line(18, 4.2, 18, 7.8, 1.6);
                     g.fillCircle(18, 10, 0.95);
                 });
             });
         }},
        {"eye.slash", [](Glyph& g) {
             g.layer([&] {
                 g.path(eyeShape);
                 g.circle(12, 12, 3.2);
                 g.slash(4, 3, 20, 21);
             });
         }},
        {"folder", [](Glyph& g) { folder(g, 2.5, 4.5, 19, 15); }},
        {"folder.badge.plus", [](Glyph& g) {
             g.layer([&] {
                 folder(g, 1.5, 4, 18, 14);
                 // The plus reaches 3.5 from its centre, or 4.4 with its round caps at width 1.8,
                 // which keeps it inside this hole of radius 5.5.
                 g.cut([&] { g.fillCircle(18.5, 18, 5.5); });
             });
             g.line(18.5, 14.5, 18.5, 21.5);
             g.line(15, 18, 22, 18);
         }},
        {"forward.fill", [](Glyph& g) {
             playTriangle(g, 3, 6, 12.5, 18, g.w() * 0.8);
             playTriangle(g, 12, 6, 21.5, 18, g.w() * 0.8);
         }},
        {"globe", [](Glyph& g) {
             g.circle(12, 12, 9);
             g.path([](cairo_t* c) {
                 // The unit circle becomes an ellipse 4.2 by 9 under this scale. Restoring before
                 // the stroke keeps the finished path but returns the pen to its round shape;
                 // otherwise the line would be thicker at top and bottom than at the sides.
                 cairo_save(c);
                 cairo_translate(c, 12, 12);
                 cairo_scale(c, 4.2, 9);
                 cairo_arc(c, 0, 0, 1, 0, 2 * pi);
                 cairo_restore(c);
             });
             g.line(12, 3, 12, 21);
             g.line(3, 12, 21, 12);
             g.line(5, 7.5, 19, 7.5);
             g.line(5, 16.5, 19, 16.5);
         }},
        {"heart", [](Glyph& g) {
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 12, 20);
                 cairo_curve_to(c, 5.5, 15.5, 2.5, 12, 2.5, 8.5);
                 cairo_curve_to(c, 2.5, 5.5, 4.8, 3.5, 7.5, 3.5);
                 cairo_curve_to(c, 9.5, 3.5, 11, 4.7, 12, 6.5);
                 cairo_curve_to(c, 13, 4.7, 14.5, 3.5, 16.5, 3.5);
                 cairo_curve_to(c, 19.2, 3.5, 21.5, 5.5, 21.5, 8.5);
                 cairo_curve_to(c, 21.5, 12, 18.5, 15.5, 12, 20);
                 cairo_close_path(c);
             });
         }},
        {"house", [](Glyph& g) {
             g.poly({{2.5, 11.5}, {12, 3.5}, {21.5, 11.5}});
             g.poly({{5, 9.5}, {5, 20.5}, {19, 20.5}, {19, 9.5}});
             g.poly({{10, 20.5}, {10, 14.5}, {14, 14.5}, {14, 20.5}});
         }},
        {"info.circle", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             g.line(12, 10.5, 12, 16.5);
             g.dot(12, 7.4, 1.3);
         }},
        {"leaf", [](Glyph& g) {
             g.path(leafShape);
             g.line(3.5, 20.5, 13, 11);
         }},
        {"leaf.fill", [](Glyph& g) {
             g.layer([&] {
                 g.fillPath(leafShape, g.w() * 0.5);
                 // The vein is erased from the solid leaf. The stem below is drawn after the layer
                 // so that it is left whole.
                 g.cut([&] { g.line(7.5, 16, 14, 9.5, g.w() * 0.8); });
             });
             g.line(3.5, 20.5, 6, 18);
         }},
        {"lightbulb", [](Glyph& g) {
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 9, 16.5);
                 cairo_line_to(c, 9, 14.8);
                 cairo_curve_to(c, 6.6, 13.4, 5, 11.4, 5, 9);
                 cairo_curve_to(c, 5, 5.1, 8.1, 2.5, 12, 2.5);
                 cairo_curve_to(c, 15.9, 2.5, 19, 5.1, 19, 9);
                 cairo_curve_to(c, 19, 11.4, 17.4, 13.4, 15, 14.8);
                 cairo_line_to(c, 15, 16.5);
                 cairo_close_path(c);
             });
             g.line(9.5, 19.2, 14.5, 19.2);
             g.line(10.5, 21.6, 13.5, 21.6);
         }},
        {"line.3.horizontal.decrease.circle", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             g.line(7, 8.75, 17, 8.75);
             g.line(8.75, 12, 15.25, 12);
             g.line(10.5, 15.25, 13.5, 15.25);
         }},
        {"list.bullet", [](Glyph& g) {
             for (double y : {6.0, 12.0, 18.0}) {
                 g.dot(4.5, y, 1.5);
                 g.line(9, y, 20.5, y);
             }
         }},
        {"lock", [](Glyph& g) { lockBody(g, false); }},
        {"lock.fill", [](Glyph& g) { lockBody(g, true); }},
        {"macwindow", [](Glyph& g) {
             g.rect(2.5, 4, 19, 16, 2.5);
             g.line(2.5, 8.75, 21.5, 8.75);
             g.dot(5.6, 6.4, 0.85);
             g.dot(8.1, 6.4, 0.85);
             g.dot(10.6, 6.4, 0.85);
         }},
        {"magnifyingglass", [](Glyph& g) {
             g.circle(10, 10, 6.75);
             g.line(15, 15, 20.5, 20.5);
         }},
        {"menubar.rectangle", [](Glyph& g) {
             g.rect(2.5, 4, 19, 16, 2.5);
             g.layer([&] {
                 // Fills with the same corners as the frame, then erases everything from y 8.5
                 // down. What remains is a bar with round top corners and a straight lower edge;
                 // the layer keeps the eraser off the frame drawn before it.
                 g.fillRect(2.5, 4, 19, 10, 2.5);
                 g.cut([&] { g.fillRect(0, 8.5, 24, 10, 0); });
             });
         }},
        {"minus", [](Glyph& g) { g.line(5, 12, 19, 12); }},
        {"moon.fill", [](Glyph& g) {
             g.fillPath([](cairo_t* c) { crescent(c, 11, 13, 8.5, 16.5, 7.5, 7); }, g.w() * 0.4);
         }},
        {"moon.stars", [](Glyph& g) {
             g.path([](cairo_t* c) { crescent(c, 10.5, 13.5, 8, 15.5, 8.5, 6.5); });
             sparkle(g, 18.5, 4, 2.6);
             sparkle(g, 21.2, 10, 1.7);
         }},
        {"music.note", [](Glyph& g) {
             cairo_t* c = g.cr();
             // The note head is a unit circle turned into an ellipse 3.6 by 2.7 and tilted 20
             // degrees, right end up. Its long axis ends near x 11.4, so it meets the stem at
             // 11.2. The transform has to be undone before the stem and flag are drawn.
             cairo_save(c);
             cairo_translate(c, 8, 18);
             cairo_rotate(c, rad(-20));
             cairo_scale(c, 3.6, 2.7);
             cairo_new_path(c);
             cairo_arc(c, 0, 0, 1, 0, 2 * pi);
             cairo_restore(c);
             cairo_fill(c);
             g.line(11.2, 17.3, 11.2, 3.5);
             g.path([](cairo_t* cc) {
                 cairo_move_to(cc, 11.2, 3.5);
                 cairo_curve_to(cc, 14.5, 4.5, 17.5, 6.5, 17, 10.5);
             });
         }},
        {"paintpalette", [](Glyph& g) {
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 12, 3);
                 cairo_curve_to(c, 17, 3, 21, 6.5, 21, 11);
                 cairo_curve_to(c, 21, 14, 18.5, 15, 16.5, 15);
                 cairo_line_to(c, 15, 15);
                 cairo_curve_to(c, 13.8, 15, 13.2, 16.2, 13.8, 17.2);
                 cairo_curve_to(c, 14.5, 18.5, 14, 20.5, 12, 20.5);
                 cairo_curve_to(c, 7, 20.5, 3, 16.5, 3, 11.5);
                 cairo_curve_to(c, 3, 6.8, 7, 3, 12, 3);
                 cairo_close_path(c);
             });
             g.dot(7.5, 12, 1.4);
             g.dot(9.2, 7.6, 1.4);
             g.dot(13.8, 6.8, 1.4);
             g.dot(17.3, 9.8, 1.4);
         }},
        {"pause.fill", [](Glyph& g) {
             g.fillRect(5.5, 4, 4.5, 16, 1.4);
             g.fillRect(14, 4, 4.5, 16, 1.4);
         }},
        {"pencil", [](Glyph& g) {
             g.poly({{4, 20}, {5.2, 15.3}, {15.8, 4.7}, {19.3, 8.2}, {8.7, 18.8}}, true);
             g.line(13.6, 6.9, 17.1, 10.4);
         }},
        {"person.2", [](Glyph& g) {
             g.circle(9, 8, 3.4);
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 2.5, 20);
                 cairo_curve_to(c, 2.5, 15.8, 5.4, 13.6, 9, 13.6);
                 cairo_curve_to(c, 12.6, 13.6, 15.5, 15.8, 15.5, 20);
                 cairo_close_path(c);
             });
             // The arc passes through 0 degrees, so this head is open on the left, towards the
             // person in front; the shoulder below is likewise only a partial curve.
             g.arc(16.5, 7.2, 2.8, -120, 120);
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 17, 12.8);
                 cairo_curve_to(c, 19.8, 13.2, 21.5, 15.2, 21.5, 18.5);
             });
         }},
        {"pin", [](Glyph& g) {
             g.path(pinBody);
             g.line(7.5, 3.5, 16.5, 3.5);
             g.line(12, 13.5, 12, 21);
         }},
        {"pin.fill", [](Glyph& g) {
             // As with the filled cup, rounding by the stroke width brings the solid out to the
             // outer edge of the outlined version.
             g.fillPath(pinBody, g.w());
             g.line(7.5, 3.5, 16.5, 3.5);
             g.line(12, 13.5, 12, 21);
         }},
        {"play.fill", [](Glyph& g) { playTriangle(g, 6, 4, 20, 20, g.w()); }},
        {"play.rectangle", [](Glyph& g) {
             g.rect(2.5, 5, 19, 14, 3.5);
             playTriangle(g, 10, 9, 15.5, 15, g.w() * 0.6);
         }},
        {"plus", [](Glyph& g) {
             g.line(12, 5, 12, 19);
             g.line(5, 12, 19, 12);
         }},
        {"rectangle.grid.2x2", [](Glyph& g) {
             g.rect(3.5, 3.5, 7, 7, 1.6);
             g.rect(13.5, 3.5, 7, 7, 1.6);
             g.rect(3.5, 13.5, 7, 7, 1.6);
             g.rect(13.5, 13.5, 7, 7, 1.6);
         }},
        {"rectangle.on.rectangle", rectangleOnRectangle},
        {"rectangle.on.rectangle.slash", [](Glyph& g) {
             g.layer([&] {
                 // This call uses a layer of its own, which is merged into the surrounding one
                 // before the slash, so the slash cuts through both rectangles.
                 rectangleOnRectangle(g);
                 g.slash(3, 2.5, 21, 21.5);
             });
         }},
        {"repeat", [](Glyph& g) {
             // Two arrows chasing each other round a loop.
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 4.5, 13);
                 cairo_line_to(c, 4.5, 10.5);
                 cairo_curve_to(c, 4.5, 8.5, 5.5, 7.5, 7.5, 7.5);
                 cairo_line_to(c, 19, 7.5);
             });
             g.poly({{16, 4.5}, {19, 7.5}, {16, 10.5}});
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 19.5, 11);
                 cairo_line_to(c, 19.5, 13.5);
                 cairo_curve_to(c, 19.5, 15.5, 18.5, 16.5, 16.5, 16.5);
                 cairo_line_to(c, 5, 16.5);
             });
             g.poly({{8, 13.5}, {5, 16.5}, {8, 19.5}});
         }},
        {"scope", [](Glyph& g) {
             g.circle(12, 12, 7.5);
             g.line(12, 2, 12, 7);
             g.line(12, 17, 12, 22);
             g.line(2, 12, 7, 12);
             g.line(17, 12, 22, 12);
             g.dot(12, 12, 1.5);
         }},
        {"slider.horizontal.3", [](Glyph& g) {
             // One list of knob centres serves the tracks, the holes and the rings, so moving a
             // knob here moves all its parts. The track's height is the knob's y.
             const double knobs[3][2] = {{15, 6}, {8, 12}, {13.5, 18}};
             g.layer([&] {
                 for (auto& k : knobs) g.line(3, k[1], 21, k[1]);
                 g.cut([&] {
                     // The hole is one stroke width wider in radius than the ring drawn in it. The
                     // ring's stroke covers half of that, so the track stops half a stroke short
                     // of the knob.
                     for (auto& k : knobs) g.fillCircle(k[0], k[1], 2.3 + g.w());
                 });
             });
             for (auto& k : knobs) g.circle(k[0], k[1], 2.3);
         }},
        {"speaker.slash", [](Glyph& g) {
             g.layer([&] {
                 speaker(g, 1.5);
                 g.slash(3.5, 3.5, 20.5, 20.5);
             });
         }},
        {"speaker.wave.2", [](Glyph& g) {
             speaker(g, -0.5);
             g.arc(11.5, 12, 4.2, -42, 42);
             g.arc(11.5, 12, 8, -48, 48);
         }},
        {"star", [](Glyph& g) { g.path([](cairo_t* c) { starPath(c, 12, 12.8, 9.8, 4.3); }); }},
        {"stop.fill", [](Glyph& g) { g.fillRect(5, 5, 14, 14, 2.8); }},
        {"sun.max", [](Glyph& g) {
             g.circle(12, 12, 4.2);
             for (int i = 0; i < 8; ++i) {
                 // Eight rays, 45 degrees apart, run from 7.2 to 9.6 from the centre. At width 1.8
                 // their round caps begin at 6.3 and the disc's outline ends at 5.1, so a gap of
                 // 1.2 remains; it narrows as the weight grows.
                 double a = rad(i * 45);
                 g.line(12 + 7.2 * std::cos(a), 12 + 7.2 * std::sin(a), 12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a));
             }
         }},
        {"trash", [](Glyph& g) {
             g.line(3.5, 6, 20.5, 6);
             g.poly({{9, 6}, {9, 3.8}, {15, 3.8}, {15, 6}});
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 5.5, 6);
                 cairo_line_to(c, 6.6, 19);
                 cairo_curve_to(c, 6.7, 20, 7.5, 20.6, 8.5, 20.6);
                 cairo_line_to(c, 15.5, 20.6);
                 cairo_curve_to(c, 16.5, 20.6, 17.3, 20, 17.4, 19);
                 cairo_line_to(c, 18.5, 6);
             });
             g.line(10, 9.5, 10.2, 17);
             g.line(14, 9.5, 13.8, 17);
         }},
        {"tree", [](Glyph& g) {
             g.path([](cairo_t* c) {
                 cairo_move_to(c, 7.5, 16.5);
                 cairo_curve_to(c, 4.6, 16.5, 3, 14.2, 3.4, 11.8);
                 cairo_curve_to(c, 3.8, 9.6, 5.6, 8.2, 7.6, 8.3);
                 cairo_curve_to(c, 7.6, 5, 9.6, 2.8, 12, 2.8);
                 cairo_curve_to(c, 14.4, 2.8, 16.4, 5, 16.4, 8.3);
                 cairo_curve_to(c, 18.4, 8.2, 20.2, 9.6, 20.6, 11.8);
                 cairo_curve_to(c, 21, 14.2, 19.4, 16.5, 16.5, 16.5);
                 cairo_close_path(c);
             });
             g.line(12, 11.5, 12, 21.2);
             g.line(12, 15, 9.6, 12.6);
             g.line(12, 13.8, 14.4, 11.4);
         }},
        {"wrench", outlinedWrench},
        {"xmark", [](Glyph& g) { xmark(g, 6.5); }},
        {"xmark.circle", [](Glyph& g) {
             g.circle(12, 12, 9.5);
             xmark(g, 3.6);
         }},
        {"xmark.circle.fill", [](Glyph& g) {
             g.layer([&] {
                 g.fillCircle(12, 12, 10.5);
                 g.cut([&] { xmark(g, 3.8); });
             });
         }},
    };
    return table;
}

// Widths are in grid units, so the same weight looks equally heavy at every icon size.
double strokeFor(FontWeight weight) {
    switch (weight) {
    case FontWeight::ultraLight: return 0.9;
    case FontWeight::thin: return 1.15;
    case FontWeight::light: return 1.45;
    // `Glyph::dot` uses 1.8 as the width at which dots keep their given radius, so the two values
    // belong together.
    case FontWeight::regular: return 1.8;
    case FontWeight::medium: return 2.0;
    case FontWeight::semibold: return 2.25;
    case FontWeight::bold: return 2.5;
    case FontWeight::heavy: return 2.8;
    case FontWeight::black: return 3.1;
    }
    // Reached only by a value that is none of the enumerators listed above; it is then drawn as
    // regular.
    return 1.8;
}

} // namespace

bool IconPainter::has(std::string_view name) { return glyphs().find(name) != glyphs().end(); }

// Returns copies in the map's sorted order, not in the order the table is written.
std::vector<std::string> IconPainter::names() {
    std::vector<std::string> out;
    for (auto& [name, draw] : glyphs()) out.push_back(name);
    return out;
}

// Symbols are drawn on a square grid, so width over height is 1 whatever the name, known or not.
double IconPainter::aspect(std::string_view) { return 1; }

void IconPainter::paint(DrawContext& context, std::string_view name, const Rect& box, FontWeight weight) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // The move comes before the scale so that box.x and box.y are read in the caller's units. For
    // a box of 48 by 48 at (10, 20), the grid's centre (12, 12) lands on (34, 44). A box that is
    // not square stretches shapes and strokes alike, and both its sides must be above zero for the
    // scale to be usable.
    cairo_translate(cr, box.x, box.y);
    cairo_scale(cr, box.width / 24, box.height / 24);
    Glyph glyph(cr, strokeFor(weight));
    auto it = glyphs().find(name);
    if (it != glyphs().end()) {
        it->second(glyph);
    } else {
        // An unknown name shows up as a box with a cross instead of an empty space. The cross
        // reaches 9 from the centre, from 3 to 21, which are exactly the box's corners. Callers
        // who want to avoid this can ask `has` first.
        glyph.rect(3, 3, 18, 18, 2);
        xmark(glyph, 9);
    }
    // Takes back the transform and the line settings made by the drawing, so the caller's context
    // continues as before.
    cairo_restore(cr);
}

} // namespace orvane::platform::ui
