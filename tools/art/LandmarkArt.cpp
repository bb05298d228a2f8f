/*
 * Paints the props that stand on the island or float on its pond, each on a canvas of fixed size
 * in a plain or a Halloween version. Each painter seeds its own Rng from a name that is the same
 * for both versions, and the draws for the common parts don't depend on the flag, so the two
 * versions keep the same shapes and differ in colour and added decoration. All but the glints pass
 * through finishProp once the solid parts are painted; lights are added after it so that it does
 * not act on them.
 */
#include "art/PropArt.h"

#include "art/Random.h"
#include "art/TreePainter.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art {
namespace {

using brush::fillGradient;
using brush::fillRadial;

// A plank or post with a lit left side and grain lines.
void timber(cairo_t* cr, Point a, Point b, double width, Rgb wood, Rng& rng) {
    Point d = b - a;
    // The ends must differ, because the length is a divisor.
    double len = std::hypot(d.x, d.y);
    // Half the width, at right angles to the timber; adding and subtracting it gives the long
    // edges.
    Point n{-d.y / len * width / 2, d.x / len * width / 2};
    cairo_new_path(cr);
    cairo_move_to(cr, a.x + n.x, a.y + n.y);
    cairo_line_to(cr, b.x + n.x, b.y + n.y);
    cairo_line_to(cr, b.x - n.x, b.y - n.y);
    cairo_line_to(cr, a.x - n.x, a.y - n.y);
    cairo_close_path(cr);
    fillGradient(cr, a + n, wood.mixed(Rgb{1, 0.95, 0.85}, 0.25), a - n, wood.scaled(0.62));
    for (int i = 0; i < 3; ++i) {
        double off = rng.range(-0.35, 0.35);
        double t0 = rng.range(0.05, 0.4), t1 = rng.range(0.55, 0.95);
        // n is already half the width, so the lines stay within 70 % of the way from the middle to
        // either edge. t0 ends at 0.4 and t1 starts at 0.55, so each runs forward for at least
        // 0.15 of the length. A call takes nine draws from rng, so one more timber shifts all the
        // random detail after it.
        Point p0 = a + d * t0 + n * (off * 2), p1 = a + d * t1 + n * (off * 2);
        cairo_move_to(cr, p0.x, p0.y);
        cairo_line_to(cr, p1.x, p1.y);
        cairo_set_line_width(cr, 1.2);
        brush::color(cr, wood.scaled(0.5), 0.45);
        cairo_stroke(cr);
    }
}

} // namespace

Canvas paintWell(bool halloween) {
    // Kept in a variable because the pumpkin and finishProp take the same seed.
    uint64_t seed = seedFor("water-well");
    Rng rng(seed);
    Canvas canvas(384, 448);
    cairo_t* cr = canvas.cr();
    const double cx = 192, rimY = 276, rx = 128, ry = 50, bodyH = 96;
    Rgb stone = halloween ? Rgb::hex(0x8A8494) : Rgb::hex(0xA49C88);
    Rgb wood = halloween ? Rgb::hex(0x5E4A42) : Rgb::hex(0x8A5E3A);
    Rgb roof = halloween ? Rgb::hex(0x4A3A5E) : Rgb::hex(0xA2543A);
    // Ground shade and grass at the foot.
    brush::softSpot(cr, cx + 10, rimY + bodyH + 22, rx * 1.25, ry * 0.8, Rgb::hex(0x1E2416), 0.5);
    // Posts behind the roof line.
    timber(cr, {cx - rx + 26, rimY + 8}, {cx - rx + 30, 96}, 20, wood, rng);
    // The posts go in before the body and the rim, which then cover their feet at rimY + 8.
    timber(cr, {cx + rx - 26, rimY + 8}, {cx + rx - 30, 96}, 20, wood, rng);
    // The stone body: a cylinder seen from above at the island's angle.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - rx, rimY);
    cairo_line_to(cr, cx - rx, rimY + bodyH);
    // A curve of this kind sinks three quarters as far as its control points, so 1.33 × ry brings
    // the middle of the foot about ry lower, near y = 422, like the front half of the rim.
    cairo_curve_to(cr, cx - rx, rimY + bodyH + ry * 1.33, cx + rx, rimY + bodyH + ry * 1.33, cx + rx, rimY + bodyH);
    cairo_line_to(cr, cx + rx, rimY);
    cairo_close_path(cr);
    fillGradient(cr, {cx - rx, 0}, stone.mixed(Rgb{1, 1, 0.95}, 0.2), {cx + rx, 0}, stone.scaled(0.55));
    // Courses of stone blocks following the curve.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - rx, rimY);
    cairo_line_to(cr, cx - rx, rimY + bodyH);
    cairo_curve_to(cr, cx - rx, rimY + bodyH + ry * 1.33, cx + rx, rimY + bodyH + ry * 1.33, cx + rx, rimY + bodyH);
    cairo_line_to(cr, cx + rx, rimY);
    cairo_close_path(cr);
    // The same outline as the fill, now as a clip. The lowest course needs it: its blocks reach y
    // = 377 at the sides, where the wall ends at 372.
    cairo_clip(cr);
    for (int row = 0; row < 4; ++row) {
        double y0 = rimY + 8 + row * 24;
        int blocks = 7;
        // Every other course is moved by half a block so that the upright joints don't line up.
        double offset = row % 2 ? 0.5 : 0;
        for (int b = 0; b < blocks; ++b) {
            double t0 = (b + offset) / blocks, t1 = (b + offset + 0.92) / blocks;
            auto at = [&](double t, double dy) {
                // t runs from the left edge at 0 to the right edge at 1 around the front of the
                // cylinder. At t = 0.5 the angle is π/2, which puts the block in the middle and 50
                // pixels lower than at the edges. Equal steps of t look narrower near the sides,
                // as on a round wall.
                double a = M_PI * (1 - t);
                return Point{cx + std::cos(a) * rx, y0 + dy + std::sin(a) * ry};
            };
            cairo_new_path(cr);
            Point p0 = at(t0, 0), p1 = at(t1, 0), p2 = at(t1, 21), p3 = at(t0, 21);
            cairo_move_to(cr, p0.x, p0.y);
            cairo_line_to(cr, p1.x, p1.y);
            cairo_line_to(cr, p2.x, p2.y);
            cairo_line_to(cr, p3.x, p3.y);
            cairo_close_path(cr);
            // Falls from about 1.17 at the left to 0.72 at the right, with a small random change
            // so that neighbouring blocks differ.
            double shade = 0.72 + 0.45 * (1 - (t0 + t1) / 2) + rng.range(-0.06, 0.06);
            brush::color(cr, stone.scaled(shade));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 2);
            brush::color(cr, stone.scaled(0.4), 0.6);
            cairo_stroke(cr);
        }
    }
    // Moss along the bottom courses.
    for (int i = 0; i < 16; ++i) {
        // The angles stay between 0 and π, where the sine is positive, so the moss keeps to the
        // front.
        double a = rng.range(0.15, 2.9);
        brush::softSpot(cr, cx + std::cos(a) * rx * 0.95, rimY + bodyH + std::sin(a) * ry * 1.0 - rng.range(0, 18),
                        rng.range(10, 22), rng.range(6, 10), halloween ? Rgb::hex(0x5A4A7A) : Rgb::hex(0x6E8E3E), 0.8);
    }
    // The rim is 6 pixels wider than the wall on each side, so the clip has to go before it is
    // drawn.
    cairo_restore(cr);
    // The rim: a ring of capstones around dark water.
    brush::ellipse(cr, cx, rimY, rx + 6, ry + 6);
    fillGradient(cr, {cx, rimY - ry}, stone.mixed(Rgb{1, 1, 0.95}, 0.3), {cx, rimY + ry}, stone.scaled(0.7));
    // The water covers the middle of the larger ellipse and leaves a ring of stone about 22 pixels
    // wide at the sides and narrower at front and back.
    brush::ellipse(cr, cx, rimY + 2, rx - 16, ry - 12);
    fillRadial(cr, {cx, rimY + 10}, rx, halloween ? Rgb::hex(0x3A3260) : Rgb::hex(0x2E5654), Rgb::hex(0x101A1A));
    brush::ellipse(cr, cx - 30, rimY + 8, 30, 5);
    brush::color(cr, Rgb::hex(0xCFE6DA), 0.35);
    cairo_fill(cr);
    for (int k = 0; k < 14; ++k) {
        double a = k * 2 * M_PI / 14;
        Point p{cx + std::cos(a) * (rx - 4), rimY + std::sin(a) * (ry - 2)};
        cairo_move_to(cr, p.x, p.y - 6);
        // Each joint runs outwards from near the ring's middle. At angle 0 it goes from x = 316 to
        // 326, the outer edge of the rim.
        cairo_line_to(cr, p.x + std::cos(a) * 10, p.y + std::sin(a) * 5 - 6);
        cairo_set_line_width(cr, 1.6);
        brush::color(cr, stone.scaled(0.45), 0.5);
        cairo_stroke(cr);
    }
    // Beam, rope and bucket.
    timber(cr, {cx - rx + 16, 138}, {cx + rx - 16, 138}, 14, wood.scaled(0.9), rng);
    // The rope starts inside the beam, which spans y = 131 to 145, and ends at the bucket's top
    // edge, so neither end shows a gap.
    cairo_move_to(cr, cx + 8, 142);
    cairo_line_to(cr, cx + 8, 214);
    cairo_set_line_width(cr, 2.4);
    brush::color(cr, Rgb::hex(0xD8C49A));
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 12, 214);
    cairo_line_to(cr, cx + 28, 214);
    cairo_line_to(cr, cx + 24, 246);
    cairo_line_to(cr, cx - 8, 246);
    cairo_close_path(cr);
    fillGradient(cr, {cx - 12, 0}, wood.mixed(Rgb{1, 0.95, 0.85}, 0.3), {cx + 28, 0}, wood.scaled(0.6));
    for (double y : {220.0, 238.0}) {
        cairo_move_to(cr, cx - 11, y);
        cairo_line_to(cr, cx + 27, y);
        cairo_set_line_width(cr, 2.2);
        brush::color(cr, Rgb::hex(0x4A4A4E));
        cairo_stroke(cr);
    }
    // The roof: two shingled planes.
    auto roofPlane = [&](Point a, Point b, Point c, Point d, double shade) {
        cairo_new_path(cr);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_line_to(cr, c.x, c.y);
        cairo_line_to(cr, d.x, d.y);
        cairo_close_path(cr);
        fillGradient(cr, a, roof.scaled(shade * 1.15), d, roof.scaled(shade * 0.8));
        for (int row = 1; row < 5; ++row) {
            double t = row / 5.0;
            // a and b are the ends of the ridge, d and c the matching ends of the eaves. Each
            // shingle line joins points the same part of the way down both slanting edges, so the
            // lines spread as the roof widens. Corners passed in another order would cross the
            // shape.
            Point p = a + (d - a) * t, q = b + (c - b) * t;
            cairo_move_to(cr, p.x, p.y);
            cairo_line_to(cr, q.x, q.y);
            cairo_set_line_width(cr, 2);
            brush::color(cr, roof.scaled(0.45), 0.55);
            cairo_stroke(cr);
        }
    };
    roofPlane({cx - 8, 26}, {cx + 12, 26}, {cx + rx + 44, 118}, {cx + 30, 128}, 0.82);
    // The left plane comes second because the two overlap below the ridge and this one, with its
    // brighter shade, must lie on top. Both use the corner at (cx + 30, 128), so moving it in one
    // call means moving it in the other.
    roofPlane({cx - 8, 26}, {cx + 12, 26}, {cx + 30, 128}, {cx - rx - 40, 114}, 1.1);
    // Covers the top edge of both planes.
    timber(cr, {cx - 14, 24}, {cx + 18, 24}, 10, wood.scaled(0.85), rng);
    if (halloween) {
        paintCobweb(cr, {cx - rx + 36, 108}, 46, 0.15);
        paintPumpkin(cr, {cx + rx - 6, rimY + bodyH + 40}, 70, true, seed);
        paintCandle(cr, {cx - rx + 30, rimY - 6}, 24);
    }
    finishProp(canvas, halloween ? Rgb::hex(0x201A28) : Rgb::hex(0x2A2218), 0.75, seed);
    if (halloween) {
        // This glow and the next sit over the pumpkin and the candle, 26 and 36 pixels above their
        // anchor points, and must move with them.
        brush::softSpot(cr, cx + rx - 6, rimY + bodyH + 14, 70, 56, Rgb::hex(0xF6A84A), 0.35);
        brush::softSpot(cr, cx - rx + 30, rimY - 42, 36, 36, Rgb::hex(0xF6B860), 0.45);
    }
    return canvas;
}

Canvas paintFallenLog(bool halloween) {
    uint64_t seed = seedFor("fallen-log");
    Rng rng(seed);
    Canvas canvas(384, 224);
    cairo_t* cr = canvas.cr();
    Rgb bark = halloween ? Rgb::hex(0x5A4640) : Rgb::hex(0x6E5034);
    Rgb moss = halloween ? Rgb::hex(0x6A4E8A) : Rgb::hex(0x6E8E3E);
    // The log lies along the grid, rising to the upper right; its cut end faces the viewer.
    Point a{96, 150}, b{330, 64};
    double r = 40;
    Point d = b - a;
    double len = std::hypot(d.x, d.y);
    // Points across the log with length r, here about (14, 37), which is downwards on the screen.
    // So a - n is the lit upper side and a + n the shaded lower one, and the moss and mushrooms
    // subtract n to sit on top.
    Point n{-d.y / len * r, d.x / len * r};
    brush::softSpot(cr, (a.x + b.x) / 2 + 10, (a.y + b.y) / 2 + 44, len * 0.6, 30, Rgb::hex(0x1E2416), 0.5);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x - n.x, a.y - n.y);
    cairo_line_to(cr, b.x - n.x, b.y - n.y);
    cairo_arc_negative(cr, b.x, b.y, r, std::atan2(-n.y, -n.x), std::atan2(n.y, n.x));
    cairo_line_to(cr, a.x + n.x, a.y + n.y);
    cairo_close_path(cr);
    fillGradient(cr, a - n, bark.mixed(Rgb{1, 0.95, 0.85}, 0.25), a + n, bark.scaled(0.5));
    // Bark furrows along the log.
    for (int i = 0; i < 26; ++i) {
        double t0 = rng.range(0.05, 0.85), t1 = t0 + rng.range(0.06, 0.16);
        double across = rng.range(-0.85, 0.85);
        // Stopping at 0.85 of the radius keeps the furrows off the log's outline.
        Point p0 = a + d * t0 + n * across, p1 = a + d * t1 + n * across;
        cairo_move_to(cr, p0.x, p0.y);
        cairo_line_to(cr, p1.x, p1.y);
        cairo_set_line_width(cr, rng.range(1.2, 2.4));
        brush::color(cr, bark.scaled(0.45), 0.55);
        cairo_stroke(cr);
    }
    // Moss on top.
    for (int i = 0; i < 22; ++i) {
        Point p = a + d * rng.range(0.1, 0.95) - n * rng.range(0.4, 0.95);
        brush::softSpot(cr, p.x, p.y, rng.range(10, 20), rng.range(6, 10), moss, 0.85);
    }
    // The cut end with its rings.
    brush::ellipse(cr, a.x, a.y, r * 0.62, r, std::atan2(d.y, d.x));
    fillRadial(cr, {a.x - 6, a.y - 8}, r * 1.2, Rgb::hex(0xE2C898), Rgb::hex(0xA4804E));
    for (int k = 1; k <= 4; ++k) {
        // Rings at fifths of the radius, 8, 16, 24 and 32 pixels across the log; the fifth would
        // fall on the edge at 40.
        brush::ellipse(cr, a.x, a.y, r * 0.62 * k / 5, r * k / 5, std::atan2(d.y, d.x));
        cairo_set_line_width(cr, 1.4);
        brush::color(cr, Rgb::hex(0x8A6438), 0.7);
        cairo_stroke(cr);
    }
    // Small mushrooms and a sprig growing from the log.
    for (int i = 0; i < 3; ++i) {
        // Spaced at 0.35, 0.52 and 0.69 of the length, with caps shrinking from 9 to 7 pixels
        // towards the far end.
        Point p = a + d * (0.35 + i * 0.17) - n * 0.75;
        double cr_ = 9 - i;
        brush::ellipse(cr, p.x, p.y - 4, cr_ * 0.35, 6);
        brush::color(cr, Rgb::hex(0xF0E4CC));
        cairo_fill(cr);
        cairo_new_path(cr);
        // With y running down, π to 2π is the upper half of the circle; closing it makes a flat
        // underside.
        cairo_arc(cr, p.x, p.y - 8, cr_, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        brush::color(cr, halloween ? Rgb::hex(0xEE7A1E) : Rgb::hex(0xC87A4A));
        cairo_fill(cr);
    }
    if (halloween) paintPumpkin(cr, {300, 150}, 64, true, seed);
    finishProp(canvas, halloween ? Rgb::hex(0x201A28) : Rgb::hex(0x2A2018), 0.7, seed);
    // Centred 24 pixels above the pumpkin's anchor; move both together.
    if (halloween) brush::softSpot(cr, 300, 126, 60, 50, Rgb::hex(0xF6A84A), 0.35);
    return canvas;
}

Canvas paintLilyPads(bool halloween) {
    uint64_t seed = seedFor("lily-pads");
    Rng rng(seed);
    Canvas canvas(320, 176);
    cairo_t* cr = canvas.cr();
    Rgb pad = halloween ? Rgb::hex(0x4E5E48) : Rgb::hex(0x4E8A3A);
    struct Pad {
        double x, y, r;
    };
    for (Pad p : {Pad{96, 108, 62}, Pad{214, 118, 52}, Pad{170, 64, 40}, Pad{60, 52, 30}}) {
        // The only random draw in the pads; it turns the cut and, with it, the veins.
        double notch = rng.range(0, 6.28);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, 1, 0.48);
        cairo_move_to(cr, 0, 0);
        // The arc leaves out 0.56 radians, about 32°, and starting at the centre turns that gap
        // into a wedge-shaped notch.
        cairo_arc(cr, 0, 0, p.r, notch + 0.28, notch + 2 * M_PI - 0.28);
        cairo_close_path(cr);
        // The flattening applies only while the path is built. Cairo keeps the path through the
        // restore, so the fill that follows works in plain pixel coordinates.
        cairo_restore(cr);
        fillRadial(cr, {p.x - p.r * 0.3, p.y - p.r * 0.2}, p.r * 1.2, pad.mixed(Rgb{1, 1, 0.8}, 0.3), pad.scaled(0.62));
        for (int k = 0; k < 7; ++k) {
            // The seven veins run from notch + 0.5 to notch + 5.3, while the leaf spans notch +
            // 0.28 to about notch + 6.0, so none crosses the cut. Their 0.38 is 0.8 × 0.48, the
            // same flattening as the pad.
            double a = notch + 0.5 + k * 0.8;
            cairo_move_to(cr, p.x, p.y);
            cairo_line_to(cr, p.x + std::cos(a) * p.r * 0.8, p.y + std::sin(a) * p.r * 0.38);
            cairo_set_line_width(cr, 1.2);
            brush::color(cr, pad.mixed(Rgb{1, 1, 0.8}, 0.4), 0.5);
            cairo_stroke(cr);
        }
    }
    // A water lily on the largest pad (a small floating lantern at Halloween).
    Point f{110, 96};
    if (halloween) {
        paintPumpkin(cr, {f.x, f.y + 10}, 46, true, seed);
    } else {
        for (int layer = 0; layer < 2; ++layer)
            for (int k = 0; k < 7; ++k) {
                // The inner layer is turned by 0.45, half the angle between petals, so its petals
                // fill the gaps of the outer ones. It is also shorter, sits higher and is painted
                // second, which makes the flower look cupped.
                double a = k * 2 * M_PI / 7 + layer * 0.45;
                double l = layer == 0 ? 26 : 18;
                brush::leaf(cr, f, {f.x + std::cos(a) * l, f.y + std::sin(a) * l * 0.55 - (layer ? 6 : 2)}, l * 0.55);
                brush::color(cr, layer == 0 ? Rgb::hex(0xF2B6C8) : Rgb::hex(0xFBE2EA));
                cairo_fill(cr);
            }
        brush::ellipse(cr, f.x, f.y - 6, 6, 4);
        brush::color(cr, Rgb::hex(0xF2C84A));
        cairo_fill(cr);
    }
    finishProp(canvas, halloween ? Rgb::hex(0x1E2426) : Rgb::hex(0x1E3418), 0.5, seed);
    if (halloween) brush::softSpot(cr, f.x, f.y - 6, 50, 34, Rgb::hex(0xF6A84A), 0.4);
    return canvas;
}

Canvas paintReeds(bool halloween) {
    uint64_t seed = seedFor("reeds");
    Rng rng(seed);
    Canvas canvas(192, 256);
    cairo_t* cr = canvas.cr();
    Rgb leaf = halloween ? Rgb::hex(0x5E5A3A) : Rgb::hex(0x5E8A3E);
    for (int i = 0; i < 14; ++i) {
        // Runs from −0.5 to 0.5 across the clump. The blades at the sides get three quarters of
        // the height and lean outwards, so the clump fans out from a narrow foot.
        double t = static_cast<double>(i) / 13 - 0.5;
        Point root{96 + t * 70, 246};
        double h = rng.range(110, 200) * (1 - std::abs(t) * 0.5);
        double lean = t * 60 + rng.range(-10, 10);
        // Roots lie between x = 61 and 131 and the lean is at most 40, so the tips stay between 21
        // and 171 on the 192-pixel canvas.
        Point tip{root.x + lean, root.y - h};
        cairo_new_path(cr);
        cairo_move_to(cr, root.x - 3.5, root.y);
        cairo_curve_to(cr, root.x - 3, root.y - h * 0.5, tip.x - lean * 0.3, tip.y + h * 0.25, tip.x, tip.y);
        // Back down the other side of the blade, from the point at the tip to a root 7 pixels
        // wide.
        cairo_curve_to(cr, tip.x - lean * 0.25, tip.y + h * 0.3, root.x + 3, root.y - h * 0.45, root.x + 3.5, root.y);
        cairo_close_path(cr);
        fillGradient(cr, root, leaf.scaled(0.55), tip, leaf.mixed(Rgb::hex(0xD8E0A0), rng.range(0.1, 0.45)));
    }
    for (int i = 0; i < 4; ++i) {
        // The stalks stand 18 pixels apart with up to 4 of shift, so they keep their order and
        // never meet at the foot.
        double x = 70 + i * 18 + rng.range(-4, 4), top = rng.range(24, 70);
        cairo_move_to(cr, x, 246);
        cairo_curve_to(cr, x + 2, 180, x + 3, top + 40, x + 4, top);
        cairo_set_line_width(cr, 2.6);
        brush::color(cr, leaf.scaled(0.75));
        cairo_stroke(cr);
        // The head is 40 pixels tall and starts 2 below the stalk's end, so a short tip shows
        // above it.
        brush::ellipse(cr, x + 3.8, top + 22, 6.5, 20);
        fillGradient(cr, {x - 3, 0}, halloween ? Rgb::hex(0x3A2A2E) : Rgb::hex(0x8A5A36), {x + 10, 0},
                     halloween ? Rgb::hex(0x120C10) : Rgb::hex(0x4E301A));
    }
    finishProp(canvas, halloween ? Rgb::hex(0x1E1E14) : Rgb::hex(0x1E3018), 0.45, seed);
    if (halloween)
        for (int i = 0; i < 5; ++i) {  // fireflies
            Point p{rng.range(30, 170), rng.range(40, 200)};
            brush::softSpot(cr, p.x, p.y, 12, 12, Rgb::hex(0xF6D860), 0.5);
            brush::ellipse(cr, p.x, p.y, 2.2, 2.2);
            brush::color(cr, Rgb::hex(0xFFF6C0));
            cairo_fill(cr);
        }
    return canvas;
}

Canvas paintGlints(bool halloween) {
    Rng rng(seedFor("glints"));
    Canvas canvas(256, 128);
    cairo_t* cr = canvas.cr();
    Rgb light = halloween ? Rgb::hex(0xD8C8FF) : Rgb::hex(0xF4FFF8);
    for (int i = 0; i < 9; ++i) {
        double x = rng.range(40, 216), y = rng.range(30, 100), l = rng.range(18, 46);
        // Each streak is about an eighth as tall as it is long, like light lying flat on water.
        brush::softSpot(cr, x, y, l, l * 0.12, light, rng.range(0.45, 0.8));
    }
    for (int i = 0; i < 4; ++i) {
        double x = rng.range(50, 206), y = rng.range(30, 96), s = rng.range(7, 12);
        // At Halloween the second and fourth sparkles turn amber; the other two keep the pale
        // light.
        Rgb c = halloween && i % 2 ? Rgb::hex(0xF6B860) : light;
        brush::softSpot(cr, x, y, s * 1.6, s * 1.6, c, 0.35);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - s);
        // Both control points sit at the same place, 0.12 of the size from the centre, and pull
        // each side inwards; that makes a thin four-pointed star instead of a diamond.
        cairo_curve_to(cr, x + s * 0.12, y - s * 0.12, x + s * 0.12, y - s * 0.12, x + s, y);
        cairo_curve_to(cr, x + s * 0.12, y + s * 0.12, x + s * 0.12, y + s * 0.12, x, y + s);
        cairo_curve_to(cr, x - s * 0.12, y + s * 0.12, x - s * 0.12, y + s * 0.12, x - s, y);
        cairo_curve_to(cr, x - s * 0.12, y - s * 0.12, x - s * 0.12, y - s * 0.12, x, y - s);
        cairo_close_path(cr);
        brush::color(cr, c, 0.95);
        cairo_fill(cr);
    }
    return canvas;
}

} // namespace orvane::art
