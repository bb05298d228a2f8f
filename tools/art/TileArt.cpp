/*
 * Paints isometric ground tiles by working in cell coordinates and projecting them onto a diamond.
 * A tile is built back to front: soil sides first, then the face shaded pixel by pixel, then
 * blades and small features inside a clip. Grass and water tiles share the same periodic grass
 * colour and the same blade seed, which is what lets different tiles lie side by side. Anything
 * that touches a tile's edge must therefore repeat after one cell, and anything that doesn't
 * repeat has to stay well inside.
 */
#include "art/TileArt.h"

#include "art/Brush.h"
#include "art/Random.h"

#include <cairo.h>

#include <cmath>
#include <functional>

namespace orvane::art {
namespace {

// The face is twice as wide as it is high, 512 by 256, and the slopes and offsets below rely on
// that 2:1 shape.
constexpr int W = tileSize, H = tileSize / 2;  // the top face
constexpr double bleed = 4;                   // texture painted past the diamond edge

const Rgb grassDark = Rgb::hex(0x58663C), grassBase = Rgb::hex(0x6C7849), grassLight = Rgb::hex(0x85925A);

// Pixel of the top face → cell coordinates (u east, v south), both 0 … 1 across the diamond.
void toCell(double x, double y, double& u, double& v) {
    // This is the exact inverse of toPixel. The top corner (256, 0) gives (0, 0), the right corner
    // (512, 128) gives (1, 0) and the bottom corner (256, 256) gives (1, 1).
    u = y / H + (x - W / 2.0) / W;
    v = y / H - (x - W / 2.0) / W;
}
Point toPixel(double u, double v) { return {W / 2.0 + (u - v) * W / 2.0, (u + v) * H / 2.0}; }

// The grass colour at a cell point: soft periodic mottling around the reference colour.
Rgb grassAt(double u, double v) {
    // The last two arguments repeat the factors on u and v so that the pattern wraps after exactly
    // one cell. Changing a factor without its period would open a seam between tiles.
    double broad = fractalNoise(u * 4, v * 4, 11, 3, 4, 4);
    double fine = fractalNoise(u * 16, v * 16, 23, 2, 16, 16);
    double moss = fractalNoise(u * 6 + 0.5, v * 6, 37, 2, 6, 6);
    // Kept gentle: a strong pattern would repeat visibly from cell to cell across the island.
    Rgb c = grassDark.mixed(grassLight, std::clamp(0.5 + (broad - 0.5) * 0.6 + (fine - 0.5) * 0.55, 0.0, 1.0));
    // Moss shows only where its noise passes 0.55: a value of 0.7 mixes in 0.24, and from about
    // 0.77 the share stays at 0.35.
    return c.mixed(Rgb::hex(0x64773E), std::clamp((moss - 0.55) * 1.6, 0.0, 0.35));
}

// Grows the diamond by `grow` vertically and twice that sideways, so its edges stay parallel to
// the real ones. Cairo clips can only shrink, so callers wrap this in save and restore.
void clipTopFace(cairo_t* cr, double grow) {
    cairo_new_path(cr);
    cairo_move_to(cr, W / 2.0, -grow);
    cairo_line_to(cr, W + grow * 2, H / 2.0);
    cairo_line_to(cr, W / 2.0, H + grow);
    cairo_line_to(cr, -grow * 2, H / 2.0);
    cairo_close_path(cr);
    cairo_clip(cr);
}

// Fills the top face pixel by pixel from a colour function of the cell point.
void shadeTopFace(Canvas& c, const std::function<Rgb(double, double, double&)>& colourAt) {
    // Cairo has to finish its pending drawing before the pixels are touched directly, and has to
    // be told afterwards that they changed.
    cairo_surface_flush(c.surface());
    for (int y = 0; y < H + static_cast<int>(bleed); ++y) {
        uint32_t* px = c.row(y);
        for (int x = 0; x < W; ++x) {
            // Half the diamond's width on this row, bleed included. Row 0 gives 512 * 5 / 256 = 10
            // pixels on each side of the middle, and the middle rows exceed 256, which means the
            // full width.
            double half = W * std::min(H + bleed - y, y + 1 + bleed) / H;
            if (std::abs(x + 0.5 - W / 2.0) > half) continue;
            double u, v;
            // Sampling happens at the pixel's centre. In the bleed u and v run slightly outside 0
            // … 1, where the periodic noise simply continues into the next cell.
            toCell(x + 0.5, y + 0.5, u, v);
            double alpha = 1;
            Rgb col = colourAt(u, v, alpha);
            // Colours are multiplied by alpha because Cairo's 32-bit format stores them
            // premultiplied.
            auto ch = [&](double value) { return static_cast<uint32_t>(std::clamp(std::lround(value * alpha * 255), 0l, 255l)); };
            px[x] = (ch(1.0) << 24) | (ch(col.r) << 16) | (ch(col.g) << 8) | ch(col.b);
        }
    }
    cairo_surface_mark_dirty(c.surface());
}

// Grass blades rooted at periodic cell points; each is drawn at its neighbours' offsets too so a
// blade that crosses into the next cell continues there.
void paintBlades(cairo_t* cr, uint64_t seed, int count, double minLength, double maxLength,
                 const std::function<bool(double, double)>& keep = {}) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        double u = rng.unit(), v = rng.unit();
        double len = rng.range(minLength, maxLength), lean = rng.range(-0.35, 0.35) * len;
        double tone = rng.unit();
        double width = rng.range(1.4, 2.4);
        // The test comes after all the random draws, so a rejected blade doesn't shift the ones
        // behind it. A shore tile thus keeps exactly the blades the grass tile has at the same
        // places.
        if (keep && !keep(u, v)) continue;
        Rgb root = grassAt(u, v).scaled(0.86), tip = grassLight.mixed(Rgb::hex(0xB4BE78), tone * 0.6);
        for (int du = -1; du <= 1; ++du)
            for (int dv = -1; dv <= 1; ++dv) {
                Point p = toPixel(u + du, v + dv);
                // The margin has to exceed the longest blade. With lengths up to 15, a root 15
                // pixels below the face can still reach into it.
                if (p.x < -20 || p.x > W + 20 || p.y < -20 || p.y > H + 20) continue;
                cairo_new_path(cr);
                cairo_move_to(cr, p.x - width / 2, p.y);
                cairo_curve_to(cr, p.x - width / 2, p.y - len * 0.5, p.x + lean * 0.5, p.y - len * 0.8, p.x + lean, p.y - len);
                cairo_curve_to(cr, p.x + lean * 0.5 + width * 0.2, p.y - len * 0.75, p.x + width / 2, p.y - len * 0.4, p.x + width / 2, p.y);
                cairo_close_path(cr);
                cairo_pattern_t* g = cairo_pattern_create_linear(0, p.y, 0, p.y - len);
                cairo_pattern_add_color_stop_rgba(g, 0, root.r, root.g, root.b, 0.9);
                cairo_pattern_add_color_stop_rgba(g, 1, tip.r, tip.g, tip.b, 0.95);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
    }
}

// The two visible soil sides under the face, for a tile shown on its own.
void paintSides(cairo_t* cr) {
    // The sides hang 140.8 pixels below the face, so the lowest point lies near row 397 of 512.
    double depth = H * 0.55;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, H / 2.0);
    cairo_line_to(cr, W / 2.0, H);
    cairo_line_to(cr, W / 2.0, H + depth);
    cairo_line_to(cr, 0, H / 2.0 + depth);
    cairo_close_path(cr);
    brush::fillVertical(cr, H / 2.0, Rgb::hex(0x6A5836), H + depth, Rgb::hex(0x4E4028));
    cairo_move_to(cr, W, H / 2.0);
    cairo_line_to(cr, W / 2.0, H);
    cairo_line_to(cr, W / 2.0, H + depth);
    cairo_line_to(cr, W, H / 2.0 + depth);
    cairo_close_path(cr);
    brush::fillVertical(cr, H / 2.0, Rgb::hex(0x55462F), H + depth, Rgb::hex(0x3C3122));
    Rng rng(77);
    for (int i = 0; i < 60; ++i) {
        double t = rng.unit(), down = rng.range(0.15, 0.95) * depth;
        bool left = t < 0.5;
        // The first half of t runs along the left side and the second half along the right, with
        // `top` following the face's lower edge: t = 0.25 gives x = 128 and top = 192, and t =
        // 0.75 gives x = 384 at the same height.
        double x = left ? t * 2 * W / 2.0 : W / 2.0 + (t - 0.5) * 2 * W / 2.0;
        double top = left ? H / 2.0 + x / W * H : H - (x - W / 2.0) / W * H;
        brush::ellipse(cr, x, top + down, rng.range(3, 9), rng.range(2, 5));
        brush::color(cr, Rgb::hex(rng.chance(0.5) ? 0x7A6848 : 0x3A2E20), 0.6);
        cairo_fill(cr);
    }
}

void flower(cairo_t* cr, Point p, double r, Rgb petal, Rgb centre, Rng& rng) {
    // Five petals sit around the centre on a flattened ring, matching the tilted ground. The
    // random phase keeps neighbouring flowers from looking stamped.
    double phase = rng.range(0, 6.28);
    for (int k = 0; k < 5; ++k) {
        double a = phase + k * 2 * M_PI / 5;
        brush::ellipse(cr, p.x + std::cos(a) * r * 0.55, p.y + std::sin(a) * r * 0.32, r * 0.5, r * 0.34, a);
    }
    brush::color(cr, petal);
    cairo_fill(cr);
    brush::ellipse(cr, p.x, p.y, r * 0.28, r * 0.2);
    brush::color(cr, centre);
    cairo_fill(cr);
}

// Features of a detail tile, kept inside the cell so the tile edges stay plain grass.
void paintDetails(cairo_t* cr, int number) {
    // Each variant has its own fixed sequence, so the pictures come out the same on every run.
    // Adding a draw moves everything drawn after it in that variant.
    Rng rng(seedFor("grass-detail") + number);
    auto inner = [&] {
        // The margin of 0.22 leaves room for the features' own size. The widest soft spot, with
        // radii of 46 by 22 pixels, spans about 0.12 of a cell from its centre.
        double u = rng.range(0.22, 0.78), v = rng.range(0.22, 0.78);
        return toPixel(u, v);
    };
    switch (number) {
    case 2:  // clover and white clover flowers
        for (int i = 0; i < 26; ++i) {
            Point p = inner();
            for (int k = 0; k < 3; ++k) {
                double a = k * 2.094 + rng.range(-0.2, 0.2);
                brush::ellipse(cr, p.x + std::cos(a) * 4.5, p.y + std::sin(a) * 2.6, 4.2, 2.8, a);
            }
            brush::color(cr, Rgb::hex(rng.chance(0.5) ? 0x7E9A4E : 0x6E8A44));
            cairo_fill(cr);
        }
        for (int i = 0; i < 7; ++i) flower(cr, inner(), 7, Rgb::hex(0xF4F1E4), Rgb::hex(0xE6C86A), rng);
        break;
    case 3:  // a damp moss patch with pebbles
        for (int i = 0; i < 14; ++i) {
            Point p = inner();
            brush::softSpot(cr, p.x, p.y, rng.range(26, 44), rng.range(12, 20), Rgb::hex(0x4E6434), 0.35);
        }
        for (int i = 0; i < 8; ++i) {
            Point p = inner();
            double r = rng.range(4, 8);
            brush::ellipse(cr, p.x + 1.5, p.y + 1.5, r * 1.2, r * 0.7);
            brush::color(cr, Rgb::hex(0x3E4630), 0.6);
            cairo_fill(cr);
            brush::ellipse(cr, p.x, p.y, r * 1.2, r * 0.72);
            brush::fillVertical(cr, p.y - r, Rgb::hex(0xB8B29E), p.y + r, Rgb::hex(0x857E6C));
        }
        break;
    case 4:  // buttercups
        for (int i = 0; i < 16; ++i) flower(cr, inner(), rng.range(5, 7.5), Rgb::hex(0xF2CF4A), Rgb::hex(0xC8902A), rng);
        break;
    case 5:  // a few fallen leaves and a twig
        for (int i = 0; i < 10; ++i) {
            Point p = inner();
            double a = rng.range(0, 6.28);
            brush::leaf(cr, p, {p.x + std::cos(a) * 14, p.y + std::sin(a) * 8}, 8);
            brush::color(cr, Rgb::hex(rng.chance(0.5) ? 0xA8843E : 0x8E6A34), 0.9);
            cairo_fill(cr);
        }
        {
            // The twig's far end shifts v by about -0.13, so even from v = 0.22 it ends inside the
            // cell.
            Point a = inner(), b = a + Point{46, -10};
            cairo_move_to(cr, a.x, a.y);
            cairo_curve_to(cr, a.x + 15, a.y - 8, b.x - 15, b.y + 4, b.x, b.y);
            cairo_set_line_width(cr, 3.2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            brush::color(cr, Rgb::hex(0x5A4630));
            cairo_stroke(cr);
        }
        break;
    case 6:  // a sunny patch with violets
        for (int i = 0; i < 8; ++i) {
            Point p = inner();
            brush::softSpot(cr, p.x, p.y, rng.range(30, 46), rng.range(14, 22), Rgb::hex(0x9AA862), 0.3);
        }
        for (int i = 0; i < 12; ++i) flower(cr, inner(), rng.range(5, 7), Rgb::hex(0x9C86C8), Rgb::hex(0xF0E08A), rng);
        break;
    default: break;
    }
}

} // namespace

Canvas paintGrassTile(int number) {
    Canvas c(tileSize, tileSize);
    cairo_t* cr = c.cr();
    paintSides(cr);
    shadeTopFace(c, [](double u, double v, double&) { return grassAt(u, v); });
    cairo_save(cr);
    clipTopFace(cr, bleed);
    // Every variant uses the same seed and counts, so blades crossing an edge continue on
    // whichever variant lies next to it.
    paintBlades(cr, 101, 900, 7, 15);
    if (number > 1) paintDetails(cr, number);
    cairo_restore(cr);
    return c;
}

Canvas paintWaterTile(const std::string& variant) {
    // A corner name sets two sides, so "corner-north-west" has shores to the north and west, while
    // "center" sets none and is water throughout.
    bool north = variant.find("north") != std::string::npos, south = variant.find("south") != std::string::npos;
    bool east = variant.find("east") != std::string::npos, west = variant.find("west") != std::string::npos;
    // Distance into the water from the nearest shore side, in cell units; shores wobble along the
    // side with a period of one cell so neighbouring shore tiles line up.
    auto shoreDepth = [=](double u, double v) {
        // The value 10 stands for no shore at all, far above any real depth. Otherwise the
        // smallest depth wins, so a corner is land wherever either side says so. With a north
        // shore, v = 0.4 lies about 0.14 into the water and v = 0.1 about 0.16 onto land.
        double d = 10;
        auto wob = [](double along, uint64_t seed) { return 0.05 * (fractalNoise(along * 4, 0.5, seed, 2, 4, 0) - 0.5); };
        if (north) d = std::min(d, v - (0.26 + wob(u, 3)));
        if (south) d = std::min(d, (1 - v) - (0.26 + wob(u, 5)));
        if (west) d = std::min(d, u - (0.26 + wob(v, 7)));
        if (east) d = std::min(d, (1 - u) - (0.26 + wob(v, 9)));
        return d;
    };
    Canvas c(tileSize, tileSize);
    cairo_t* cr = c.cr();
    paintSides(cr);
    const Rgb deep = Rgb::hex(0x2F5A58), shallow = Rgb::hex(0x4E7E70), mud = Rgb::hex(0x6A6040), foam = Rgb::hex(0xC8DCC8);
    shadeTopFace(c, [&](double u, double v, double&) {
        double s = shoreDepth(u, v);
        double ripple = fractalNoise(u * 6, v * 6, 41, 3, 6, 6);
        // Three whole waves fit along u and along v, so the streaks meet at the tile edges. The
        // eighth power below narrows them to thin glints: 0.8 drops to about 0.17.
        double streak = 0.5 + 0.5 * std::sin((u + v) * 2 * M_PI * 3 + ripple * 4);
        Rgb water = deep.mixed(shallow, 0.35 + (ripple - 0.5) * 0.6).mixed(Rgb::hex(0x7AA69A), std::pow(streak, 8) * 0.25);
        if (s >= 10) return water;
        // Grass turns muddy towards the water: none at a depth of -0.08, 0.4 at -0.05 and 0.8 at
        // -0.02, followed by a thin band of bare mud.
        if (s < -0.02) return grassAt(u, v).mixed(mud, std::clamp((s + 0.08) / 0.06, 0.0, 1.0) * 0.8);
        if (s < 0.0) return mud;
        // The shore colour gives way to open water over 0.22 of a cell. Beyond that the colour
        // equals the centre tile's, so the two join.
        double t = std::clamp(s / 0.22, 0.0, 1.0);
        Rgb edge = mud.mixed(shallow, 0.7).mixed(foam, std::clamp(1 - s / 0.025, 0.0, 1.0) * 0.35);
        return edge.mixed(water, t);
    });
    cairo_save(cr);
    clipTopFace(cr, bleed);
    // Blades root a little behind the mud band, though their tips may lean over it.
    paintBlades(cr, 101, 900, 7, 15, [&](double u, double v) { return shoreDepth(u, v) < -0.03; });
    // Soft light on the water.
    Rng rng(seedFor(variant));
    for (int i = 0; i < 7; ++i) {
        double u = rng.range(0.3, 0.7), v = rng.range(0.3, 0.7);
        // Highlights near a shore are dropped rather than moved, so shore tiles may have fewer
        // than seven.
        if (shoreDepth(u, v) < 0.1) continue;
        Point p = toPixel(u, v);
        brush::ellipse(cr, p.x, p.y, rng.range(14, 26), rng.range(2, 3.2));
        brush::color(cr, Rgb::hex(0xD8ECE0), 0.28);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    return c;
}

} // namespace orvane::art
