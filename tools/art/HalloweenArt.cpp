/*
 * Paints Halloween props and scenery as separate pictures on transparent canvases. A painter lays
 * its shapes from back to front, since later ones cover earlier ones, and then passes the canvas
 * through a finishing step. Randomness comes from seeds with fixed names, so pictures repeat from
 * run to run. Because plank, straw and the loops draw from one generator in sequence, adding or
 * reordering a random call changes the details painted after it.
 */
#include "art/HalloweenArt.h"

#include "art/Brush.h"
#include "art/PropArt.h"
#include "art/Random.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art {
namespace {

using brush::fillGradient;
using brush::fillRadial;

// The wood is lit from the left edge to a darker right edge. Three grain strokes follow the longer
// side; they start in its first half and run for at most half of it, so they end within the board.
void plank(cairo_t* cr, double x, double y, double w, double h, Rgb wood, Rng& rng) {
    cairo_rectangle(cr, x, y, w, h);
    fillGradient(cr, {x, 0}, wood.mixed(Rgb{1, 0.95, 0.85}, 0.25), {x + w, 0}, wood.scaled(0.6));
    bool vertical = h > w;
    for (int i = 0; i < 3; ++i) {
        double o = rng.range(0.2, 0.8);
        if (vertical) {
            double y0 = y + rng.range(0, 0.5) * h;
            cairo_move_to(cr, x + o * w, y0);
            cairo_line_to(cr, x + o * w, y0 + rng.range(0.2, 0.5) * h);
        } else {
            double x0 = x + rng.range(0, 0.5) * w;
            cairo_move_to(cr, x0, y + o * h);
            cairo_line_to(cr, x0 + rng.range(0.2, 0.5) * w, y + o * h);
        }
        cairo_set_line_width(cr, 1.2);
        brush::color(cr, wood.scaled(0.45), 0.5);
        cairo_stroke(cr);
    }
}

void straw(cairo_t* cr, Point base, double angle, double length, int count, Rng& rng) {
    for (int i = 0; i < count; ++i) {
        double a = angle + rng.range(-0.45, 0.45), l = length * rng.range(0.6, 1.1);
        cairo_move_to(cr, base.x, base.y);
        cairo_line_to(cr, base.x + std::cos(a) * l, base.y + std::sin(a) * l);
        cairo_set_line_width(cr, rng.range(1.6, 2.8));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        brush::color(cr, Rgb::hex(0xE2BE62).mixed(Rgb::hex(0xA87E2E), rng.unit()));
        cairo_stroke(cr);
    }
}

} // namespace

Canvas paintMoon(int size) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("moon"));
    // The radius leaves a margin of 4% on each side: a size of 100 gives a disc of radius 46.
    double c = size / 2.0, r = size * 0.46;
    brush::ellipse(cr, c, c, r, r);
    fillRadial(cr, {c - r * 0.3, c - r * 0.35}, r * 1.5, Rgb::hex(0xFFF8E6), Rgb::hex(0xE2CFA0));
    // The clip keeps craters near the rim from spilling onto the transparent background. It needs
    // its own ellipse because the fill above used the path up.
    cairo_save(cr);
    brush::ellipse(cr, c, c, r, r);
    cairo_clip(cr);
    for (int i = 0; i < 14; ++i) {
        // The square root spreads craters evenly over the area; a plain random distance would
        // crowd them at the centre. cr_ is the crater's radius here, while cr is the drawing
        // context.
        double a = rng.range(0, 6.28), d = std::sqrt(rng.unit()) * r * 0.8, cr_ = rng.range(0.05, 0.16) * r;
        double x = c + std::cos(a) * d, y = c + std::sin(a) * d;
        brush::softSpot(cr, x, y, cr_, cr_, Rgb::hex(0xC8B088), 0.45);
        // Shifting the pale ring up and left of the dark spot makes the crater look lit from the
        // same side as the disc.
        brush::ellipse(cr, x - cr_ * 0.15, y - cr_ * 0.15, cr_ * 0.7, cr_ * 0.7);
        cairo_set_line_width(cr, size * 0.004);
        brush::color(cr, Rgb::hex(0xFFF8E8), 0.35);
        cairo_stroke(cr);
    }
    // The shaded limb on the lower right.
    brush::ellipse(cr, c + r * 0.35, c + r * 0.35, r * 1.2, r * 1.2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    brush::ellipse(cr, c - r * 0.05, c - r * 0.05, r * 1.05, r * 1.05);
    brush::color(cr, Rgb::hex(0xB89A6A), 0.3);
    cairo_fill(cr);
    cairo_restore(cr);
    canvas.grain(seedFor("moon-grain"), 0.03, 3);
    return canvas;
}

Canvas paintAutumnLeaves(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("autumn-leaves"));
    const uint32_t colours[] = {0xE8822A, 0xD0482A, 0xF2B23A, 0xA8582A, 0xC83A2A, 0xE8A040};
    for (int i = 0; i < 46; ++i) {
        double a = rng.range(0, 6.28), d = std::sqrt(rng.unit());
        Point p{width / 2.0 + std::cos(a) * d * width * 0.42, height / 2.0 + std::sin(a) * d * height * 0.38};
        double s = rng.range(12, 22), angle = rng.range(0, 6.28);
        // The bound has to match the number of entries in colours.
        Rgb c = Rgb::hex(colours[rng.below(6)]);
        cairo_save(cr);
        // Cairo applies the last transform to the shape first, so the leaf is turned and then
        // flattened. With the two swapped, it would be squashed along its own axis and lie at odds
        // with its neighbours.
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, 1, 0.62);  // lying flat on the ground
        cairo_rotate(cr, angle);
        cairo_new_path(cr);
        if (rng.chance(0.4)) {
            for (int k = 0; k < 10; ++k) {
                // Ten corners, 36 degrees apart and starting at the top, alternate between the
                // full and the short radius to form a five-pointed star. For s = 20 they lie at 20
                // and 9.
                double rr = (k % 2 == 0 ? 1.0 : 0.45) * s;
                double t = -M_PI / 2 + k * M_PI / 5;
                if (k == 0) cairo_move_to(cr, std::cos(t) * rr, std::sin(t) * rr);
                else cairo_line_to(cr, std::cos(t) * rr, std::sin(t) * rr);
            }
            cairo_close_path(cr);
        } else {
            brush::leaf(cr, {0, s}, {0, -s}, s * 0.9);
        }
        // Filled while the leaf's transform is still active, so the gradient turns and flattens
        // with the leaf.
        fillGradient(cr, {-s, -s}, c.mixed(Rgb::hex(0xFFE0A0), 0.3), {s, s}, c.scaled(0.7));
        cairo_move_to(cr, 0, s * 0.9);
        cairo_line_to(cr, 0, -s * 0.8);
        cairo_set_line_width(cr, 1.2);
        brush::color(cr, c.scaled(0.55), 0.7);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    finishProp(canvas, Rgb::hex(0x3A1A0C), 0.6, seedFor("autumn-leaves-finish"));
    return canvas;
}

// Horizontal positions are taken from the centre line or from the two sides, so a wider canvas
// stretches the arms. Vertical positions of the figure are fixed from the top; a taller canvas
// only lengthens the post and moves its ground shadow.
Canvas paintScarecrow(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("scarecrow"));
    double cx = width / 2.0, foot = height - 10;
    Rgb wood = Rgb::hex(0x7A5634);
    brush::softSpot(cr, cx + 8, foot - 4, 60, 12, Rgb::hex(0x1E2416), 0.45);
    plank(cr, cx - 9, 96, 18, foot - 96, wood, rng);          // the post
    plank(cr, 36, 176, width - 72, 16, wood.scaled(0.95), rng);  // the cross bar
    // Straw at the hands and under the coat.
    straw(cr, {44, 184}, M_PI * 0.9, 30, 9, rng);
    straw(cr, {width - 44.0, 184}, M_PI * 0.1, 30, 9, rng);
    // These bundles start at y = 272, above the coat's hem at 280, so the coat painted next hides
    // their roots.
    straw(cr, {cx - 24, 272}, M_PI * 0.6, 30, 8, rng);
    straw(cr, {cx + 24, 272}, M_PI * 0.4, 30, 8, rng);
    // A patched coat.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 38, 160);
    cairo_line_to(cr, 52, 170);
    cairo_line_to(cr, 50, 200);
    cairo_line_to(cr, cx - 34, 196);
    cairo_line_to(cr, cx - 44, 280);
    cairo_line_to(cr, cx + 44, 280);
    cairo_line_to(cr, cx + 34, 196);
    cairo_line_to(cr, width - 50.0, 200);
    cairo_line_to(cr, width - 52.0, 170);
    cairo_line_to(cr, cx + 38, 160);
    cairo_close_path(cr);
    fillGradient(cr, {cx - 60, 150}, Rgb::hex(0x8E4A3A), {cx + 60, 280}, Rgb::hex(0x5A2A24));
    for (int i = 0; i < 5; ++i) {  // plaid lines
        double y = 176 + i * 22;
        cairo_move_to(cr, cx - 44, y);
        cairo_line_to(cr, cx + 44, y);
        cairo_set_line_width(cr, 2);
        brush::color(cr, Rgb::hex(0x3A1A18), 0.4);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, cx + 6, 220, 22, 20);
    brush::color(cr, Rgb::hex(0x6A7A4A));
    cairo_fill(cr);
    for (int k = 0; k < 3; ++k) {
        brush::ellipse(cr, cx, 184 + k * 26, 3.2, 3.2);
        brush::color(cr, Rgb::hex(0xE8C86A));
        cairo_fill(cr);
    }
    // A burlap head with a stitched smile.
    Point h{cx, 120};
    // The head covers y 82 to 158 and so hides the top of the post, which starts at 96.
    brush::ellipse(cr, h.x, h.y, 40, 38);
    fillRadial(cr, {h.x - 14, h.y - 14}, 56, Rgb::hex(0xE8D2A2), Rgb::hex(0xA8885A));
    for (int side : {-1, 1}) {
        brush::ellipse(cr, h.x + side * 14, h.y - 4, 5.5, 5.5);
        brush::color(cr, Rgb::hex(0x2A1E18));
        cairo_fill(cr);
        // The glint keeps the same shift on both eyes instead of being mirrored, so the light
        // seems to come from one side.
        brush::ellipse(cr, h.x + side * 14 - 1.5, h.y - 5.5, 1.6, 1.6);
        brush::color(cr, Rgb{1, 1, 1}, 0.8);
        cairo_fill(cr);
        brush::ellipse(cr, h.x + side * 24, h.y + 10, 6, 4);
        brush::color(cr, Rgb::hex(0xE8906A), 0.55);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, h.x - 16, h.y + 12);
    cairo_curve_to(cr, h.x - 8, h.y + 22, h.x + 8, h.y + 22, h.x + 16, h.y + 12);
    cairo_set_line_width(cr, 2.6);
    brush::color(cr, Rgb::hex(0x4A2E20));
    cairo_stroke(cr);
    for (int k = -2; k <= 2; ++k) {
        double x = h.x + k * 7;
        // A parabola that follows the mouth: the middle stitch sits 19.2 below the head's centre,
        // where the curve reaches 19.5, and the outer ones sit at 12. The stitches reuse the
        // colour set for the mouth.
        double y = h.y + 12 + 8 * (1 - (k * k) / 4.0) * 0.9;
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x, y + 4);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    // A wide straw hat.
    brush::ellipse(cr, h.x, h.y - 28, 62, 14, -0.06);
    fillGradient(cr, {h.x - 60, 0}, Rgb::hex(0xE8C872), {h.x + 60, 0}, Rgb::hex(0xA07E34));
    cairo_new_path(cr);
    // The crown's right foot is 2 higher than its left to match the tilt of the brim, which it
    // overlaps. The band comes last to cover the front.
    cairo_move_to(cr, h.x - 30, h.y - 30);
    cairo_curve_to(cr, h.x - 28, h.y - 70, h.x + 24, h.y - 72, h.x + 30, h.y - 32);
    cairo_close_path(cr);
    fillGradient(cr, {h.x - 30, 0}, Rgb::hex(0xEED27E), {h.x + 30, 0}, Rgb::hex(0xA88838));
    cairo_rectangle(cr, h.x - 30, h.y - 42, 60, 9);
    brush::color(cr, Rgb::hex(0x7A3A9A));
    cairo_fill(cr);
    finishProp(canvas, Rgb::hex(0x2A1A12), 0.5, seedFor("scarecrow-finish"));
    return canvas;
}

Canvas paintLanternPost(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("lantern-post"));
    double foot = height - 8;
    Rgb wood = Rgb::hex(0x5E4430);
    Point lamp{width * 0.755, height - height * 0.49};
    double postX = width * 0.3;
    brush::softSpot(cr, postX + 6, foot - 2, 36, 9, Rgb::hex(0x1E2416), 0.45);
    // Stones around the foot of the post.
    for (int i = 0; i < 4; ++i) {
        double x = postX + (i - 1.5) * 12;
        brush::ellipse(cr, x, foot - 6, 10, 6.5);
        fillGradient(cr, {x, foot - 12}, Rgb::hex(0xB0A894), {x, foot}, Rgb::hex(0x6E6858));
    }
    // The post ends at foot - 6, the height of the stones' centres, and is painted over them.
    plank(cr, postX - 9, 60, 18, foot - 66, wood, rng);
    cairo_new_path(cr);
    // The cap's base lies 2 below the top of the post, so no gap shows between them.
    cairo_move_to(cr, postX - 13, 62);
    cairo_line_to(cr, postX, 46);
    cairo_line_to(cr, postX + 13, 62);
    cairo_close_path(cr);
    brush::color(cr, wood.scaled(0.8));
    cairo_fill(cr);
    // The arm with a brace, and the hook.
    double armY = lamp.y - 62;
    plank(cr, postX, armY - 6, lamp.x - postX + 8, 12, wood.scaled(1.05), rng);
    cairo_move_to(cr, postX + 6, armY + 34);
    cairo_line_to(cr, postX + 34, armY + 4);
    cairo_set_line_width(cr, 7);
    brush::color(cr, wood.scaled(0.85));
    cairo_stroke(cr);
    // The hook runs from the arm's lower edge to 4 below the peak of the lantern's roof. The roof
    // is painted later and covers the joint.
    cairo_move_to(cr, lamp.x, armY + 6);
    cairo_line_to(cr, lamp.x, lamp.y - 30);
    cairo_set_line_width(cr, 2.4);
    brush::color(cr, Rgb::hex(0x2E2A2A));
    cairo_stroke(cr);
    // The lantern: a little iron cage with warm glass.
    double lw = 30, lh = 44;
    cairo_rectangle(cr, lamp.x - lw / 2, lamp.y - lh / 2, lw, lh);
    fillRadial(cr, {lamp.x, lamp.y + 2}, lh * 0.7, Rgb::hex(0xFFF0B0), Rgb::hex(0xF09A3A));
    paintCandle(cr, {lamp.x, lamp.y + lh / 2 - 3}, 12);
    // The three bars are gathered into one path and stroked together, after the glass and the
    // candle, so that they stand in front of both.
    for (double x : {lamp.x - lw / 2, lamp.x, lamp.x + lw / 2}) {
        cairo_move_to(cr, x, lamp.y - lh / 2);
        cairo_line_to(cr, x, lamp.y + lh / 2);
    }
    cairo_set_line_width(cr, 3);
    brush::color(cr, Rgb::hex(0x2E2A2A));
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, lamp.x - lw / 2 - 5, lamp.y - lh / 2);
    cairo_line_to(cr, lamp.x, lamp.y - lh / 2 - 12);
    cairo_line_to(cr, lamp.x + lw / 2 + 5, lamp.y - lh / 2);
    cairo_close_path(cr);
    cairo_rectangle(cr, lamp.x - lw / 2 - 3, lamp.y + lh / 2 - 2, lw + 6, 6);
    brush::color(cr, Rgb::hex(0x2E2A2A));
    cairo_fill(cr);
    finishProp(canvas, Rgb::hex(0x1E1610), 0.4, seedFor("lantern-finish"));
    // The glow is added after finishProp, so that step does not act on it and it falls over glass,
    // bars and roof alike.
    brush::softSpot(cr, lamp.x, lamp.y, 30, 34, Rgb::hex(0xFFD070), 0.45);
    return canvas;
}

// The sizes scale with the canvas: 200 × 180 puts the glow at (100, 111.6) with radii 60 and 39.6.
// It is painted last, over the finished pumpkin. No generator is kept here, as paintPumpkin
// receives its own seed.
Canvas paintPumpkinLantern(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    paintPumpkin(cr, {width / 2.0, height - 14.0}, width * 0.78, true, seedFor("pumpkin-lantern"));
    finishProp(canvas, Rgb::hex(0x4A200C), 0.5, seedFor("pumpkin-finish"));
    brush::softSpot(cr, width / 2.0, height * 0.62, width * 0.3, height * 0.22, Rgb::hex(0xFFD060), 0.35);
    return canvas;
}

} // namespace orvane::art
