/*
 * Draws small garden props with cairo: shrubs, grass tufts, flowers, mushrooms and stones, each in
 * a normal and a Halloween look. A paint function that takes a number builds its seed from a fixed
 * word plus that number, and one Rng made from it feeds the helpers in turn, so adding or
 * reordering a draw changes the random shapes that follow. Shapes are layered back to front, with
 * y growing downward. finishProp then adds rim light, outline and grain, and glows go on last; the
 * leafy shrubs get their body from paintTree instead.
 */
#include "art/PropArt.h"

#include "art/Random.h"
#include "art/TreePainter.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art {
namespace {

// The calls here list the five colours from dark to light, and tuft relies on that: low ramp
// positions colour the roots, higher ones the tips.
Ramp ramp(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    return {Rgb::hex(a), Rgb::hex(b), Rgb::hex(c), Rgb::hex(d), Rgb::hex(e)};
}

using brush::fillGradient;
using brush::fillRadial;

// Setting OVER inside save and restore blends the light the same way whatever operator the caller
// has set, and gives that operator back afterwards.
void glow(cairo_t* cr, Point p, double r, Rgb c, double alpha) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    brush::softSpot(cr, p.x, p.y, r, r, c, alpha);
    cairo_restore(cr);
}

// A grass blade from its root to its tip, darker at the root.
void blade(cairo_t* cr, Point root, double height, double lean, double width, Rgb rootColour, Rgb tipColour) {
    Point tip{root.x + lean, root.y - height};
    cairo_new_path(cr);
    cairo_move_to(cr, root.x - width / 2, root.y);
    // The left edge runs up to the tip and the right edge comes back down. The upper control
    // points trail the tip by part of the lean, so the blade rises first and bends near its end.
    cairo_curve_to(cr, root.x - width / 2, root.y - height * 0.45, tip.x - lean * 0.35, tip.y + height * 0.3, tip.x, tip.y);
    cairo_curve_to(cr, tip.x - lean * 0.25, tip.y + height * 0.35, root.x + width / 2, root.y - height * 0.4, root.x + width / 2, root.y);
    cairo_close_path(cr);
    fillGradient(cr, root, rootColour, tip, tipColour);
}

// Sets the blades evenly across spread around base.x, with a little jitter. They get shorter and
// lean further outward towards the sides, which gives the tuft its fan shape. A count of 0 paints
// nothing.
void tuft(cairo_t* cr, Point base, int count, double spread, double hMin, double hMax, double width, const Ramp& r, Rng& rng) {
    for (int i = 0; i < count; ++i) {
        // t runs from -0.5 to 0.5, and a single blade takes 0 to avoid dividing by zero. With 5
        // blades t is -0.5, -0.25, 0, 0.25 and 0.5, and the outer ones keep 1 - 0.5 * 0.6 = 0.7 of
        // their height.
        double t = count == 1 ? 0 : static_cast<double>(i) / (count - 1) - 0.5;
        double h = rng.range(hMin, hMax) * (1 - std::abs(t) * 0.6);
        Point root{base.x + t * spread + rng.range(-3, 3), base.y};
        double tone = rng.range(0.45, 1.0);
        blade(cr, root, h, t * h * 0.9 + rng.range(-6, 6), width * rng.range(0.8, 1.2), r.at(tone * 0.3), r.at(tone));
    }
}

void stem(cairo_t* cr, Point from, Point to, double bend, double width, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    Point mid = (from + to) * 0.5 + Point{bend, 0};
    // Both control points are the same, so the middle of the stroke moves sideways by three
    // quarters of bend: 8 gives 6.
    cairo_curve_to(cr, mid.x, mid.y, mid.x, mid.y, to.x, to.y);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    brush::color(cr, c);
    cairo_stroke(cr);
}

// Draws exactly one random number, as roundFlower does, so paintGrassTuft can swap one for the
// other without moving the flowers that follow.
void daisy(cairo_t* cr, Point c, double r, Rgb petal, Rgb heart, int petals, Rng& rng) {
    double phase = rng.range(0, 6.28);
    for (int k = 0; k < petals; ++k) {
        double a = phase + k * 2 * M_PI / petals;
        // Petal centres lie on a flattened ring, and each petal is turned to point outward. With r
        // = 13, a petal pointing right reaches 13 * 0.55 + 13 * 0.5 = 13.65.
        brush::ellipse(cr, c.x + std::cos(a) * r * 0.55, c.y + std::sin(a) * r * 0.45, r * 0.5, r * 0.2, a);
    }
    brush::color(cr, petal);
    cairo_fill(cr);
    brush::ellipse(cr, c.x, c.y, r * 0.3, r * 0.26);
    fillRadial(cr, {c.x - r * 0.1, c.y - r * 0.1}, r * 0.35, heart.scaled(1.2), heart.scaled(0.75));
}

void roundFlower(cairo_t* cr, Point c, double r, Rgb petal, Rgb heart, Rng& rng) {
    double phase = rng.range(0, 6.28);
    for (int k = 0; k < 5; ++k) {
        double a = phase + k * 2 * M_PI / 5;
        brush::ellipse(cr, c.x + std::cos(a) * r * 0.45, c.y + std::sin(a) * r * 0.4, r * 0.45, r * 0.4);
    }
    // The five petals share one gradient centred up and to the left, so the blossom is shaded as a
    // whole and not petal by petal.
    fillRadial(cr, {c.x - r * 0.3, c.y - r * 0.35}, r * 1.3, petal.mixed(Rgb{1, 1, 1}, 0.3), petal.scaled(0.8));
    brush::ellipse(cr, c.x, c.y, r * 0.22, r * 0.2);
    brush::color(cr, heart);
    cairo_fill(cr);
}

void bell(cairo_t* cr, Point top, double r, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, top.x - r * 0.35, top.y);
    cairo_curve_to(cr, top.x - r * 0.7, top.y + r * 0.4, top.x - r * 0.75, top.y + r * 1.0, top.x - r * 0.95, top.y + r * 1.25);
    // This edge is the open rim. Its corners lie 1.25 r below the top and its controls 1.1 r, so
    // the middle is lifted: for r = 8 the corners are at 10 and the middle at 9.1.
    cairo_curve_to(cr, top.x - r * 0.4, top.y + r * 1.1, top.x + r * 0.4, top.y + r * 1.1, top.x + r * 0.95, top.y + r * 1.25);
    cairo_curve_to(cr, top.x + r * 0.75, top.y + r * 1.0, top.x + r * 0.7, top.y + r * 0.4, top.x + r * 0.35, top.y);
    cairo_close_path(cr);
    fillGradient(cr, {top.x - r, top.y}, c.mixed(Rgb{1, 1, 1}, 0.3), {top.x + r, top.y + r}, c.scaled(0.75));
}

TreeDesign shrubBase(const Ramp& leaves, Rgb outline, Foliage f) {
    TreeDesign d;
    d.width = 256;
    d.height = 208;
    // paintShrub stands its pumpkin at the same y of 198, so change the two together.
    d.footY = 198;
    d.leaves = leaves;
    d.outline = outline;
    d.bark = ramp(0x3A2A1E, 0x5A3F2B, 0x74543A, 0x946F4D, 0xB89670);
    d.barkMark = Rgb::hex(0x2E2016);
    d.foliage = f;
    d.dabSize = 6.5;
    d.outlineRadius = 2.6;
    return d;
}

// Builds a row of count clumps, then a crown and a low middle one. The list is therefore never
// empty afterwards, which paintShrub needs when it picks a random clump. d.width must be set
// before the call.
void domeClumps(TreeDesign& d, Rng& rng, int count, double rx, double ry, double cy) {
    for (int i = 0; i < count; ++i) {
        double t = count == 1 ? 0 : static_cast<double>(i) / (count - 1) - 0.5;
        double r = rng.range(40, 52) * (1 - std::abs(t) * 0.35);
        // Part of the clump's own radius is taken off rx to hold the end clumps in. With rx = 108
        // and an end clump of r = 40, the centre lies 108 - 28 = 80 from the middle and the clump
        // reaches 120, inside the half width of 128.
        double x = d.width / 2.0 + t * 2 * (rx - r * 0.7);
        // Clumps sink towards the ends, by 0.5 * 64 * 0.6 = 19.2 for ry = 64, and every second one
        // is raised by a quarter of its radius, which breaks up the smooth arc.
        double y = cy + std::abs(t) * ry * 0.6 - (i % 2 ? r * 0.25 : 0);
        d.clumps.push_back({{x, y}, r, r * 0.8, 0.3 + 0.2 * (i % 2) + rng.range(0, 0.2)});
    }
    d.clumps.push_back({{d.width / 2.0 + rng.range(-10, 10), cy - ry * 0.55}, 46, 38, 0.2});
    d.clumps.push_back({{d.width / 2.0 + rng.range(-20, 20), cy + ry * 0.25}, 50, 36, 0.95});
}

// Paints the shade first, then the body, then the surface details clipped to it. Moss uses extra
// random numbers, so switching it for one stone reshapes the stones painted after it with the same
// rng.
void stoneShape(cairo_t* cr, Point c, double rx, double ry, Rgb colour, Rng& rng, bool moss, Rgb mossColour) {
    std::vector<Point> pts;
    int n = 9;
    double phase = rng.range(0, 6.28);
    for (int i = 0; i < n; ++i) {
        double a = phase + 2 * M_PI * i / n;
        double k = 1 + rng.range(-0.1, 0.1);
        // With y growing downward, a sine above 0.55 picks the angles from about 33 to 147
        // degrees, the bottom of the stone.
        double flat = std::sin(a) > 0.55 ? 0.88 : 1.0;  // a flatter underside that sits on the ground
        pts.push_back({c.x + std::cos(a) * rx * k, c.y + std::sin(a) * ry * k * flat});
    }
    // Contact shade on the ground.
    brush::softSpot(cr, c.x + rx * 0.1, c.y + ry * 0.75, rx * 1.1, ry * 0.35, Rgb::hex(0x1E2416), 0.5);
    cairo_new_path(cr);
    brush::smoothClosed(cr, pts);
    // Filling clears cairo's current path, so a copy is kept to serve as the clip outline. The
    // copy belongs to this function and is released at the end.
    cairo_path_t* shape = cairo_copy_path(cr);
    fillRadial(cr, {c.x - rx * 0.45, c.y - ry * 0.55}, std::max(rx, ry) * 1.6, colour.mixed(Rgb{1, 1, 0.95}, 0.28), colour.scaled(0.55));
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, shape);
    // Until the restore, nothing is painted outside the stone: cracks and moss spots that run over
    // the edge are cut off.
    cairo_clip(cr);
    // A lit top plane and a couple of cracks.
    brush::ellipse(cr, c.x - rx * 0.15, c.y - ry * 0.55, rx * 0.7, ry * 0.42, -0.15);
    brush::color(cr, colour.mixed(Rgb{1, 1, 0.95}, 0.35), 0.45);
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i) {
        Point a{c.x + rng.range(-0.4, 0.3) * rx, c.y + rng.range(-0.2, 0.3) * ry};
        cairo_move_to(cr, a.x, a.y);
        // The step ranges hold for a stone of 60 by 40 and scale with its radii: at rx = 30, a
        // step of 6 to 14 becomes 3 to 7.
        cairo_line_to(cr, a.x + rng.range(6, 14) * rx / 60, a.y + rng.range(4, 10) * ry / 40);
        cairo_line_to(cr, a.x + rng.range(10, 22) * rx / 60, a.y + rng.range(10, 18) * ry / 40);
        cairo_set_line_width(cr, 1.4);
        brush::color(cr, colour.scaled(0.45), 0.6);
        cairo_stroke(cr);
    }
    if (moss) {
        for (int i = 0; i < 12; ++i) {
            // Moss stays 0.45 to 0.95 ry above the centre and reaches further left than right,
            // towards the side where the body's gradient is lightest.
            double x = c.x + rng.range(-0.7, 0.5) * rx, y = c.y - ry * rng.range(0.45, 0.95);
            brush::softSpot(cr, x, y, rx * rng.range(0.15, 0.28), ry * rng.range(0.12, 0.2), mossColour, 0.85);
        }
    }
    cairo_restore(cr);
    cairo_path_destroy(shape);
}

// foot is the bottom middle of the stem, and the cap rises above stemH. The rng is used only when
// spots is true, and spotColour matters only then.
void mushroom(cairo_t* cr, Point foot, double capR, double stemH, Rgb cap, Rgb stemColour, bool spots, Rgb spotColour, Rng& rng) {
    // For capR = 42 this is 15.1, which makes the stem 17.4 to each side at the foot and 11.3
    // under the cap.
    double sw = capR * 0.36;
    cairo_new_path(cr);
    cairo_move_to(cr, foot.x - sw * 1.15, foot.y);
    cairo_curve_to(cr, foot.x - sw, foot.y - stemH * 0.5, foot.x - sw * 0.8, foot.y - stemH * 0.8, foot.x - sw * 0.75, foot.y - stemH);
    cairo_line_to(cr, foot.x + sw * 0.75, foot.y - stemH);
    cairo_curve_to(cr, foot.x + sw * 0.8, foot.y - stemH * 0.8, foot.x + sw, foot.y - stemH * 0.5, foot.x + sw * 1.15, foot.y);
    cairo_close_path(cr);
    // Both gradient points share y = 0, so the colour changes only from left to right, wherever
    // the stem stands.
    fillGradient(cr, {foot.x - sw, 0}, stemColour.mixed(Rgb{1, 1, 1}, 0.25), {foot.x + sw, 0}, stemColour.scaled(0.72));
    Point capBase{foot.x, foot.y - stemH};
    // Gills under the cap.
    brush::ellipse(cr, capBase.x, capBase.y + capR * 0.05, capR * 0.92, capR * 0.22);
    brush::color(cr, stemColour.scaled(0.6));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, capBase.x - capR, capBase.y);
    // The controls lie one capR above the base, which lifts the dome to three quarters of that:
    // 31.5 for capR = 42.
    cairo_curve_to(cr, capBase.x - capR, capBase.y - capR * 1.0, capBase.x + capR, capBase.y - capR * 1.0, capBase.x + capR, capBase.y);
    // The cap's lower edge sags by about 0.135 capR while the gills reach 0.27 capR, so a dark
    // strip of them shows below the cap.
    cairo_curve_to(cr, capBase.x + capR * 0.5, capBase.y + capR * 0.18, capBase.x - capR * 0.5, capBase.y + capR * 0.18, capBase.x - capR, capBase.y);
    cairo_close_path(cr);
    fillRadial(cr, {capBase.x - capR * 0.35, capBase.y - capR * 0.55}, capR * 1.5, cap.mixed(Rgb{1, 1, 0.9}, 0.3), cap.scaled(0.6));
    if (spots)
        for (int i = 0; i < 6; ++i) {
            // These angles cover the upper half. The highest spot centre is 0.15 + 0.75 * 0.62 =
            // 0.615 capR above the base, and its radius of up to 0.1 takes it to 0.715, under the
            // dome's 0.75. No clip is set, so wider ranges could put spots outside the cap.
            double a = rng.range(M_PI * 1.05, M_PI * 1.95), rr = rng.range(0.25, 0.75);
            brush::ellipse(cr, capBase.x + std::cos(a) * capR * rr, capBase.y - 0.15 * capR + std::sin(a) * capR * rr * 0.62,
                           capR * rng.range(0.08, 0.14), capR * rng.range(0.06, 0.1));
            brush::color(cr, spotColour, 0.95);
            cairo_fill(cr);
        }
    // A soft highlight on the cap.
    brush::ellipse(cr, capBase.x - capR * 0.35, capBase.y - capR * 0.5, capR * 0.28, capR * 0.12, -0.5);
    brush::color(cr, Rgb{1, 1, 1}, 0.35);
    cairo_fill(cr);
}

} // namespace

void finishProp(Canvas& canvas, Rgb outline, double scale, uint64_t seed) {
    canvas.rimLight(Rgb::hex(0xFFF0C8), 0.3, outline, 0.22, 6 * scale);
    canvas.outline(outline, 0.5, 1.5 * scale);
    canvas.grain(seed, 0.04, 2.0 * scale);
}

// base is the middle of the underside. The body is wider than w: the outer segments reach 0.34 w +
// 0.26 w = 0.6 w to each side, so w = 58 gives 69.6 across and a body height of 41.8.
void paintPumpkin(cairo_t* cr, Point base, double w, bool lit, uint64_t seed) {
    Rng rng(seed);
    double h = w * 0.72;
    Point c{base.x, base.y - h / 2};
    Rgb orange = Rgb::hex(0xE8822A), deep = Rgb::hex(0xA8461A);
    // The outer segments come first, so the middle one covers their inner edges.
    for (int k : {-2, 2, -1, 1, 0}) {
        double off = k * w * 0.17, rx = w * (k == 0 ? 0.3 : 0.26);
        brush::ellipse(cr, c.x + off, c.y, rx, h / 2);
        fillRadial(cr, {c.x + off - rx * 0.4, c.y - h * 0.25}, std::max(rx, h / 2) * 1.4,
                   orange.mixed(Rgb::hex(0xFFD08A), 0.3 - std::abs(k) * 0.05), deep.scaled(1 - std::abs(k) * 0.06));
    }
    // Stem and a curl of vine.
    cairo_new_path(cr);
    cairo_move_to(cr, c.x - w * 0.05, c.y - h * 0.42);
    cairo_curve_to(cr, c.x - w * 0.04, c.y - h * 0.62, c.x + w * 0.02, c.y - h * 0.7, c.x + w * 0.1, c.y - h * 0.72);
    cairo_line_to(cr, c.x + w * 0.1, c.y - h * 0.6);
    cairo_curve_to(cr, c.x + w * 0.06, c.y - h * 0.56, c.x + w * 0.05, c.y - h * 0.5, c.x + w * 0.06, c.y - h * 0.42);
    cairo_close_path(cr);
    brush::color(cr, Rgb::hex(0x5E6A2E));
    cairo_fill(cr);
    brush::leaf(cr, {c.x + w * 0.04, c.y - h * 0.5}, {c.x + w * 0.34, c.y - h * 0.62}, w * 0.16);
    brush::color(cr, Rgb::hex(0x6E8A3A));
    cairo_fill(cr);
    if (lit) {
        // A friendly carved face, glowing from inside.
        Rgb inner = Rgb::hex(0xFFD35A);
        // Only adds a closed triangle to the current path. Both eyes and the mouth collect there
        // and are filled together, which is why the path is cleared before the first call.
        auto tri = [&](Point a, Point b, Point d) {
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_line_to(cr, d.x, d.y);
            cairo_close_path(cr);
        };
        cairo_new_path(cr);
        tri({c.x - w * 0.24, c.y - h * 0.02}, {c.x - w * 0.08, c.y - h * 0.02}, {c.x - w * 0.16, c.y - h * 0.24});
        tri({c.x + w * 0.08, c.y - h * 0.02}, {c.x + w * 0.24, c.y - h * 0.02}, {c.x + w * 0.16, c.y - h * 0.24});
        cairo_move_to(cr, c.x - w * 0.26, c.y + h * 0.1);
        cairo_curve_to(cr, c.x - w * 0.12, c.y + h * 0.32, c.x + w * 0.12, c.y + h * 0.32, c.x + w * 0.26, c.y + h * 0.1);
        // The way back is a flatter curve, which makes the mouth a crescent. In the middle it lies
        // at 0.175 h against 0.265 h, so the mouth is 0.09 h thick.
        cairo_curve_to(cr, c.x + w * 0.12, c.y + h * 0.2, c.x - w * 0.12, c.y + h * 0.2, c.x - w * 0.26, c.y + h * 0.1);
        cairo_close_path(cr);
        brush::color(cr, inner);
        cairo_fill(cr);
    } else {
        // Ribs catching the light.
        for (int k : {-1, 1}) {
            cairo_new_path(cr);
            cairo_move_to(cr, c.x + k * w * 0.12, c.y - h * 0.4);
            cairo_curve_to(cr, c.x + k * w * 0.2, c.y - h * 0.1, c.x + k * w * 0.2, c.y + h * 0.15, c.x + k * w * 0.12, c.y + h * 0.42);
            // The lower limit keeps the line visible on small pumpkins: w = 34 would give 0.68 and
            // gets 1, while w = 58 gets 1.16.
            cairo_set_line_width(cr, std::max(1.0, w * 0.02));
            brush::color(cr, deep.scaled(0.8), 0.5);
            cairo_stroke(cr);
        }
    }
    (void)rng;
}

// base is the middle of the foot, and height counts the wax alone. The flame ends 1.4 widths above
// it: a height of 22 gives a width of 7.04 and a flame tip 31.9 above base.
void paintCandle(cairo_t* cr, Point base, double height) {
    double w = height * 0.32;
    cairo_rectangle(cr, base.x - w / 2, base.y - height, w, height);
    fillGradient(cr, {base.x - w / 2, 0}, Rgb::hex(0xFFF4DC), {base.x + w / 2, 0}, Rgb::hex(0xC8B890));
    brush::ellipse(cr, base.x, base.y - height, w / 2, w * 0.18);
    brush::color(cr, Rgb::hex(0xFFF8E8));
    cairo_fill(cr);
    // Flame.
    double fy = base.y - height - w * 0.1;
    cairo_new_path(cr);
    cairo_move_to(cr, base.x, fy - w * 1.3);
    cairo_curve_to(cr, base.x + w * 0.5, fy - w * 0.6, base.x + w * 0.4, fy, base.x, fy);
    cairo_curve_to(cr, base.x - w * 0.4, fy, base.x - w * 0.5, fy - w * 0.6, base.x, fy - w * 1.3);
    cairo_close_path(cr);
    fillGradient(cr, {base.x, fy - w * 1.3}, Rgb::hex(0xFFF2A8), {base.x, fy}, Rgb::hex(0xF29A2E));
}

// Paints a quarter of a web. At angle 0 it fills the space to the right of and below corner, and a
// positive angle turns it clockwise. Save and restore keep the shift, turn and line settings away
// from later drawing.
void paintCobweb(cairo_t* cr, Point corner, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, corner.x, corner.y);
    cairo_rotate(cr, angle);
    cairo_set_line_width(cr, std::max(0.8, size * 0.012));
    brush::color(cr, Rgb::hex(0xF2F0F6), 0.75);
    for (int k = 0; k <= 4; ++k) {
        double a = k * M_PI / 8;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, std::cos(a) * size, std::sin(a) * size);
    }
    cairo_stroke(cr);
    for (int ring = 1; ring <= 4; ++ring) {
        // Dividing by 4.5 leaves the spoke ends free beyond the last ring: size 45 puts the rings
        // at 10, 20, 30 and 40.
        double r = size * ring / 4.5;
        for (int k = 0; k < 4; ++k) {
            double a0 = k * M_PI / 8, a1 = (k + 1) * M_PI / 8;
            Point p0{std::cos(a0) * r, std::sin(a0) * r}, p1{std::cos(a1) * r, std::sin(a1) * r};
            // The factor 0.9 pulls the thread's middle towards the corner, so it sags between its
            // spokes.
            Point mid = (p0 + p1) * 0.5 * 0.9;
            cairo_move_to(cr, p0.x, p0.y);
            cairo_curve_to(cr, mid.x, mid.y, mid.x, mid.y, p1.x, p1.y);
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Number 4 is a fern drawn directly and returned early. The others are leafy domes from paintTree,
// with berries for 2, flowers or candles for 3, and a Halloween pumpkin for 1. A number outside 1
// to 4 gives a plain dome.
Canvas paintShrub(int number, bool halloween) {
    uint64_t seed = seedFor("shrub") + number;
    Rng rng(seed);
    Ramp green = ramp(0x2C4A24, 0x406A30, 0x5A8A3A, 0x7EAA4C, 0xB4CE70);
    Ramp dark = ramp(0x1E3A24, 0x2E5432, 0x40703E, 0x5C8E4C, 0x90B46A);
    Ramp autumn = ramp(0x6E2A14, 0xA0441C, 0xCC6A26, 0xEA9638, 0xF8C666);
    Ramp wine = ramp(0x3E1426, 0x5E2034, 0x843040, 0xAA4A48, 0xD6765E);
    Canvas canvas(256, 208);
    if (number == 4) {
        // A fern: arching fronds with little leaflets.
        cairo_t* cr = canvas.cr();
        Ramp f = halloween ? ramp(0x3A3020, 0x5A4A2A, 0x7E6A34, 0xA08A44, 0xC8B066) : ramp(0x2E5226, 0x447232, 0x5E943E, 0x80B250, 0xB4D27A);
        for (int i = 0; i < 11; ++i) {
            double t = static_cast<double>(i) / 10 - 0.5;
            double a = t * 2.6 + rng.range(-0.1, 0.1);
            double len = rng.range(80, 105) * (1 - std::abs(t) * 0.35);
            Point base{128 + t * 20, 196};
            // The outermost fronds lean about 1.3 radians, and their tips are dropped by a further
            // 20, which brings them down to about the level of the roots.
            Point tip = base + Point{std::sin(a) * len, -std::cos(a) * len * 0.9 + std::abs(t) * 40};
            Point ctrl = base + Point{std::sin(a) * len * 0.35, -len * 0.85};
            double tone = 0.35 + 0.5 * (1 - std::abs(t)) + rng.range(-0.1, 0.1);
            for (int k = 1; k <= 12; ++k) {
                double s = k / 13.0;
                // A point on the quadratic Bézier curve from base to tip. s runs from 1/13 to
                // 12/13, so both ends stay bare, and the leaflets shrink from about 13.2 to 5.
                Point p = base * ((1 - s) * (1 - s)) + ctrl * (2 * s * (1 - s)) + tip * (s * s);
                double l = 14 * (1 - s * 0.7);
                for (int side : {-1, 1}) {
                    brush::leaf(cr, p, p + Point{side * l, -l * 0.35}, l * 0.55);
                    brush::color(cr, f.at(tone + side * 0.08 - s * 0.1 + 0.1));
                    cairo_fill(cr);
                }
            }
            cairo_move_to(cr, base.x, base.y);
            cairo_curve_to(cr, ctrl.x, ctrl.y, ctrl.x, ctrl.y, tip.x, tip.y);
            cairo_set_line_width(cr, 2);
            brush::color(cr, f.at(0.2));
            cairo_stroke(cr);
        }
        if (halloween) paintCobweb(cr, {70, 120}, 60, -0.4);
        finishProp(canvas, halloween ? Rgb::hex(0x2A2010) : Rgb::hex(0x1E3018), 0.5, seed);
        return canvas;
    }
    const Ramp* leaves = &green;
    Rgb outline = Rgb::hex(0x1C3016);
    // Number 2 is tested first because it has its own pair of ramps; at Halloween it turns wine,
    // not autumn.
    if (number == 2) leaves = halloween ? &wine : &dark;
    else if (halloween) leaves = &autumn;
    if (halloween) outline = Rgb::hex(0x30140C);
    TreeDesign d = shrubBase(*leaves, outline, Foliage::leafy);
    domeClumps(d, rng, number == 3 ? 4 : 5, 108, 64, 128);
    if (halloween && number == 3) {
        d.density = 0.5;
        d.baseFill = 0.55;
    }
    // The tree painter's canvas replaces the blank one, so cr has to be fetched after this line.
    // What follows lies on top of the finished foliage.
    canvas = paintTree(d, seed);
    cairo_t* cr = canvas.cr();
    if (number == 2) {
        // Berries.
        for (int i = 0; i < 26; ++i) {
            const Clump& c = d.clumps[static_cast<size_t>(rng.below(static_cast<int>(d.clumps.size())))];
            // The square root spreads berries evenly over the clump's area; a plain random radius
            // would crowd them at the centre. A draw of 0.25 gives 0.5 * 0.8 = 0.4 of the radius.
            double a = rng.range(0, 6.28), rr = std::sqrt(rng.unit()) * 0.8;
            Point p{c.centre.x + std::cos(a) * c.rx * rr, c.centre.y + std::sin(a) * c.ry * rr};
            Rgb berry = halloween ? Rgb::hex(0x7A3AA0) : Rgb::hex(0xC8283A);
            brush::ellipse(cr, p.x, p.y, 4.2, 4.2);
            fillRadial(cr, {p.x - 1.3, p.y - 1.5}, 5.5, berry.mixed(Rgb{1, 1, 1}, 0.45), berry.scaled(0.7));
        }
    } else if (number == 3) {
        for (int i = 0; i < (halloween ? 10 : 22); ++i) {
            const Clump& c = d.clumps[static_cast<size_t>(rng.below(static_cast<int>(d.clumps.size())))];
            // Angles from 3.3 to 6.1 have a negative sine, so flowers and candles sit on the upper
            // half of the clump.
            double a = rng.range(3.3, 6.1), rr = std::sqrt(rng.unit()) * 0.85;
            Point p{c.centre.x + std::cos(a) * c.rx * rr, c.centre.y + std::sin(a) * c.ry * rr};
            if (halloween) paintCandle(cr, {p.x, p.y + 8}, 14);
            else roundFlower(cr, p, rng.range(6, 8.5), Rgb::hex(0xF2A6C0), Rgb::hex(0xF6E08A), rng);
        }
        if (halloween)
            for (int i = 0; i < 4; ++i) glow(cr, {rng.range(70, 190), rng.range(70, 130)}, 24, Rgb::hex(0xF6B860), 0.3);
    } else if (halloween && number == 1) {
        paintPumpkin(cr, {176, 198}, 58, false, seed);
    }
    return canvas;
}

Canvas paintGrassTuft(int number, bool halloween) {
    uint64_t seed = seedFor("grass-tuft") + number;
    Rng rng(seed);
    Canvas canvas(192, 128);
    cairo_t* cr = canvas.cr();
    Ramp g = halloween ? ramp(0x4A3A1A, 0x6E5628, 0x947434, 0xB89446, 0xDCC278) : ramp(0x2E4A22, 0x466A2E, 0x608A3A, 0x80A84A, 0xB4CC72);
    Point base{96, 120};
    switch (number) {
    case 1: tuft(cr, base, 22, 70, 48, 78, 5, g, rng); break;
    case 2:
        tuft(cr, base, 14, 50, 60, 100, 4, g, rng);
        for (int i = 0; i < 5; ++i) {
            Point root{base.x + rng.range(-22, 22), base.y};
            // The tip's y is a canvas position, not an offset: 8 to 22 is 98 to 112 above the
            // roots at 120, and the blades here are at most 100 tall.
            Point tip{root.x + rng.range(-18, 18), rng.range(8, 22)};
            stem(cr, root, tip, rng.range(-6, 6), 1.6, g.at(0.4));
            brush::ellipse(cr, tip.x, tip.y, 3.4, 9, rng.range(-0.3, 0.3));
            fillGradient(cr, {tip.x, tip.y - 9}, halloween ? Rgb::hex(0x5A3A4A) : Rgb::hex(0xE8D8A0), {tip.x, tip.y + 9},
                         halloween ? Rgb::hex(0x2E1E28) : Rgb::hex(0xB0A068));
        }
        break;
    case 3:
        tuft(cr, base, 18, 64, 36, 62, 5, g, rng);
        for (int i = 0; i < 6; ++i) {
            Point p{base.x + rng.range(-36, 36), base.y - rng.range(30, 58)};
            stem(cr, {p.x + rng.range(-4, 4), base.y - 6}, p, rng.range(-4, 4), 1.4, g.at(0.5));
            if (halloween) roundFlower(cr, p, 6, Rgb::hex(0xF08A2A), Rgb::hex(0x4A2A10), rng);
            else daisy(cr, p, 7, Rgb::hex(0xFBF8EE), Rgb::hex(0xF0C440), 7, rng);
        }
        break;
    default:
        tuft(cr, base, 26, 120, 22, 42, 6, g, rng);
        for (int i = 0; i < 9; ++i) {
            Point p{base.x + rng.range(-52, 52), base.y - rng.range(6, 24)};
            for (int k = 0; k < 3; ++k) {
                // 2.094 radians is a third of a turn, which spaces the three leaflets evenly.
                double a = k * 2.094 + rng.range(-0.2, 0.2);
                brush::ellipse(cr, p.x + std::cos(a) * 5, p.y + std::sin(a) * 3.2, 5, 3.4, a);
            }
            brush::color(cr, g.at(rng.range(0.5, 0.9)));
            cairo_fill(cr);
        }
        // Painted last and with its foot 2 below the grass roots, so the pumpkin stands in front
        // of the tuft.
        if (halloween) paintPumpkin(cr, {128, 122}, 40, false, seed);
        break;
    }
    finishProp(canvas, halloween ? Rgb::hex(0x2A1E0C) : Rgb::hex(0x1A2C12), 0.4, seed);
    return canvas;
}

Canvas paintFlowers(int number, bool halloween) {
    uint64_t seed = seedFor("flowers") + number;
    Rng rng(seed);
    Canvas canvas(192, 144);
    cairo_t* cr = canvas.cr();
    Ramp g = halloween ? ramp(0x2E2A1E, 0x44402A, 0x5E5834, 0x7A7440, 0x9E9658) : ramp(0x2E4A22, 0x466A2E, 0x608A3A, 0x80A84A, 0xB4CC72);
    Point base{96, 136};
    tuft(cr, base, 12, 70, 22, 40, 5, g, rng);
    int heads = number == 4 ? 4 : 7;
    std::vector<Point> tops;
    // All stems and leaves are painted before the first bloom, so no stem crosses a flower. The
    // random draws up to here do not depend on the skin, so both skins share the same stems.
    for (int i = 0; i < heads; ++i) {
        double t = heads == 1 ? 0 : static_cast<double>(i) / (heads - 1) - 0.5;
        Point p{base.x + t * 110 + rng.range(-8, 8), base.y - rng.range(48, 92) * (1 - std::abs(t) * 0.4)};
        // Number 4 gets taller stems because its blooms hang 46 down from the top. The height
        // drawn above is replaced, but its random number has been used.
        if (number == 4) p.y = base.y - rng.range(96, 118);
        // Roots spread over 40 and tops over 110, so the stems fan out.
        stem(cr, {base.x + t * 40, base.y - 2}, p, rng.range(-8, 8), 2.2, g.at(0.35));
        brush::leaf(cr, {base.x + t * 40, base.y - 20}, {base.x + t * 40 + (t < 0 ? -18 : 18), base.y - 34}, 8);
        brush::color(cr, g.at(0.6));
        cairo_fill(cr);
        tops.push_back(p);
    }
    for (Point p : tops) {
        switch (number) {
        case 1:
            if (halloween) {
                // Three daisies of radius 13, 10 and 7 are stacked, the widest first, each 1.5
                // higher and a little darker than the one below.
                for (int k = 0; k < 3; ++k) daisy(cr, p + Point{0, -k * 1.5}, 13 - k * 3, Rgb::hex(0xF08A24).scaled(1 - k * 0.1), Rgb::hex(0xB8501A), 12, rng);
            } else {
                daisy(cr, p, 13, Rgb::hex(0xFCFAF2), Rgb::hex(0xF2C43E), 11, rng);
            }
            break;
        case 2:
            if (halloween) roundFlower(cr, p, 12, Rgb::hex(0x6E3A9A), Rgb::hex(0xF2C84A), rng);
            else roundFlower(cr, p, 11, Rgb::hex(0xF6D040), Rgb::hex(0xC88A20), rng);
            break;
        case 3:
            for (int k = 0; k < 3; ++k) {
                Point b{p.x + (k - 1) * 9 + rng.range(-2, 2), p.y + k * 7};
                bell(cr, b, 8, halloween ? Rgb::hex(0xD8D4F4) : Rgb::hex(0x7A8ADC));
            }
            break;
        default:
            for (int k = 0; k < 9; ++k) {
                double t = k / 8.0;
                // Nine florets go down the stem 46 / 8 = 5.75 apart, less than their height, so
                // they overlap into one spike; the sine moves them up to 3 to either side.
                Point q{p.x + std::sin(k * 1.7) * 3, p.y + t * 46};
                Rgb c = halloween ? (k < 3 ? Rgb::hex(0xFBF4E4) : k < 6 ? Rgb::hex(0xF6B02A) : Rgb::hex(0xE8742A))
                                  : Rgb::hex(0xC87ACC).mixed(Rgb::hex(0x8A5AC8), t);
                brush::ellipse(cr, q.x, q.y, 7 - t * 1.5, 5.5 - t);
                fillRadial(cr, {q.x - 2, q.y - 2}, 8, c.mixed(Rgb{1, 1, 1}, 0.35), c.scaled(0.8));
            }
            break;
        }
    }
    finishProp(canvas, halloween ? Rgb::hex(0x24180E) : Rgb::hex(0x1A2C12), 0.4, seed);
    // The glow is centred 8 below the stem top, close to the middle bell, which hangs 7 below it.
    if (halloween && number == 3)
        for (Point p : tops) glow(cr, p + Point{0, 8}, 16, Rgb::hex(0xC8C8FF), 0.35);
    return canvas;
}

Canvas paintMushrooms(int number, bool halloween) {
    uint64_t seed = seedFor("mushrooms") + number;
    Rng rng(seed);
    Canvas canvas(160, 160);
    cairo_t* cr = canvas.cr();
    Rgb stemColour = Rgb::hex(0xF2E8D4);
    brush::softSpot(cr, 80, 150, 62, 10, Rgb::hex(0x1E2416), 0.45);
    std::vector<Point> glows;
    switch (number) {
    case 1: {
        Rgb cap = halloween ? Rgb::hex(0x7A3AB0) : Rgb::hex(0xD2322A);
        Rgb spot = halloween ? Rgb::hex(0xB8F27A) : Rgb::hex(0xFFF8EC);
        mushroom(cr, {98, 152}, 42, 56, cap, stemColour, true, spot, rng);
        mushroom(cr, {52, 152}, 26, 34, cap.scaled(1.05), stemColour, true, spot, rng);
        // Each glow sits near the top of its cap: the large one has its base at 152 - 56 = 96 and
        // its dome top at 64.5.
        if (halloween) glows = {{98, 70}, {52, 100}};
        break;
    }
    case 2: {
        Rgb cap = halloween ? Rgb::hex(0xEE7A1E) : Rgb::hex(0x9A6A3E);
        mushroom(cr, {60, 150}, 28, 58, cap, Rgb::hex(0xE8D8BC), false, cap, rng);
        mushroom(cr, {90, 152}, 34, 74, cap.scaled(1.08), Rgb::hex(0xE8D8BC), false, cap, rng);
        mushroom(cr, {116, 153}, 22, 40, cap.scaled(0.95), Rgb::hex(0xE8D8BC), false, cap, rng);
        if (halloween) glows = {{60, 90}, {90, 76}, {116, 112}};
        break;
    }
    default: {
        Rgb cap = halloween ? Rgb::hex(0xC8E4F8) : Rgb::hex(0xF0E6D0);
        for (int i = 0; i < 5; ++i) {
            // x is kept in a variable so that the glow lands over the same mushroom.
            double x = 40 + i * 20 + rng.range(-4, 4);
            mushroom(cr, {x, 152 - (i % 2) * 3.0}, rng.range(13, 18), rng.range(40, 78), cap, Rgb::hex(0xF4EEE0), false, cap, rng);
            if (halloween) glows.push_back({x, 110});
        }
        break;
    }
    }
    finishProp(canvas, halloween ? Rgb::hex(0x24142E) : Rgb::hex(0x3A2418), 0.35, seed);
    // glows is filled only at Halloween, so the normal look skips this loop.
    for (Point p : glows) glow(cr, p, 34, halloween && number == 2 ? Rgb::hex(0xF6A84A) : Rgb::hex(0xB4D8FF), 0.32);
    return canvas;
}

// The skin changes colours and adds extras that do not use this rng, so both looks have stones of
// the same shape.
Canvas paintStones(int number, bool halloween) {
    uint64_t seed = seedFor("stones") + number;
    Rng rng(seed);
    Canvas canvas(192, 144);
    cairo_t* cr = canvas.cr();
    Rgb grey = Rgb::hex(0x9C978A), warm = Rgb::hex(0xA89C86), blue = Rgb::hex(0x8E96A0);
    Rgb moss = halloween ? Rgb::hex(0x6E4E8A) : Rgb::hex(0x6E8E3E);
    switch (number) {
    case 1:
        stoneShape(cr, {96, 86}, 70, 48, grey, rng, true, moss);
        // The stone's top is near 86 - 48 = 38, so a foot at 48 stands on the stone and not behind
        // its edge.
        if (halloween) paintCandle(cr, {112, 48}, 22);
        break;
    case 2:
        stoneShape(cr, {62, 100}, 40, 28, warm, rng, false, moss);
        stoneShape(cr, {124, 96}, 48, 34, grey, rng, true, moss);
        stoneShape(cr, {92, 118}, 30, 18, blue, rng, false, moss);
        if (halloween) paintPumpkin(cr, {158, 136}, 34, false, seed);
        break;
    case 3:
        stoneShape(cr, {96, 100}, 80, 30, warm, rng, true, moss);
        break;
    default:
        stoneShape(cr, {96, 80}, 46, 60, blue, rng, true, moss);
        stoneShape(cr, {146, 120}, 22, 16, grey, rng, false, moss);
        if (halloween) paintCobweb(cr, {60, 30}, 40, 0.2);
        break;
    }
    if (halloween && number == 3) {
        // A softly glowing carved spiral.
        cairo_new_path(cr);
        for (int i = 0; i <= 60; ++i) {
            // The 60 steps of 0.3 radians make nearly three turns, and r grows from 2 to 21.2.
            // Stretched by 1.6 and flattened by 0.6, the spiral lies within about 34 by 13 of its
            // centre, well inside the stone's 80 by 30.
            double a = i * 0.3, r = 2 + i * 0.32;
            double x = 96 + std::cos(a) * r * 1.6, y = 92 + std::sin(a) * r * 0.6;
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_set_line_width(cr, 2.4);
        brush::color(cr, Rgb::hex(0xF6A84A), 0.9);
        cairo_stroke(cr);
    }
    finishProp(canvas, halloween ? Rgb::hex(0x241C28) : Rgb::hex(0x2A2A24), 0.4, seed);
    // The candle's flame spans about y 16 to 25, so the glow at 20 surrounds it; move the two
    // together.
    if (halloween && number == 1) glow(cr, {112, 20}, 30, Rgb::hex(0xF6B860), 0.4);
    if (halloween && number == 3) glow(cr, {96, 92}, 44, Rgb::hex(0xF6A84A), 0.3);
    return canvas;
}

} // namespace orvane::art
