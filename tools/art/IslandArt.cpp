/*
 * Paints the ground layers of an isometric island with cairo: pond, path, shadows, soil, grass rim
 * and distant trees. Each painter creates its own Canvas, works from back to front and returns it,
 * so no state passes from one to another. The ones with random detail seed an Rng from a fixed
 * name or from the caller's seed; an extra or moved draw therefore changes what is drawn later
 * from that generator. The path and the island shadow both assume a square of 20 × 20 cells, 40
 * half-cells across and 41 rows down, and line up only while those numbers agree.
 */
#include "art/IslandArt.h"

#include "art/Random.h"
#include "art/TreePainter.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art {
namespace {

// A rounded iso "superellipse": the pond rim around (cx, cy) with half-diagonals a (across) and b (down).
std::vector<Point> pondRim(double cx, double cy, double a, double b, double wobble, Rng& rng, int n = 48) {
    std::vector<Point> pts;
    // This is the only random draw here; it turns the wobble, so a different phase gives a
    // different pond of the same size.
    double phase = rng.range(0, 6.28);
    for (int i = 0; i < n; ++i) {
        double t = 2 * M_PI * i / n;
        double c = std::cos(t), s = std::sin(t);
        // Between an ellipse and a diamond: a soft rounded pond along the grid's axes.
        double k = 1.0 / std::pow(std::pow(std::abs(c), 1.6) + std::pow(std::abs(s), 1.6), 1 / 1.6);
        // On the axes k is 1 and the radius is full; at 45° k is about 0.917, so r falls to about
        // 0.93 before the wobble. The waves run 3 and 5 whole times per turn, which makes the rim
        // meet itself at 2π; a fractional count would leave a step there. Together they move the
        // rim by at most 1.6 × wobble, or 5.6 % for 0.035.
        double r = (0.82 * k + 0.18) * (1 + wobble * std::sin(3 * t + phase) + wobble * 0.6 * std::sin(5 * t + phase * 1.7));
        pts.push_back({cx + c * a * r, cy + s * b * r});
    }
    return pts;
}

// Resizes an outline about c and returns a copy, so one rim can serve as margin, bank and water
// edge with matching bumps. A factor above 1 grows it, below 1 shrinks it.
std::vector<Point> scaled(const std::vector<Point>& pts, Point c, double k) {
    std::vector<Point> out;
    for (Point p : pts) out.push_back(c + (p - c) * k);
    return out;
}

} // namespace

Canvas paintPond(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("pond"));
    // For a 1200 × 900 picture the centre is (600, 360), a is 400 and b is 200, which gives the 2
    // : 1 diamond of the grid.
    Point c{width / 2.0, height * 0.4};
    double a = width / 3.0, b = a / 2;  // the pond cells' diamond: two thirds of the picture's width
    std::vector<Point> rim = pondRim(c.x, c.y, a * 0.98, b * 0.98, 0.035, rng);
    // A soft damp margin that melts into the ground tiles.
    for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        // The rings shrink from 1.14 to 1.035 while their opacity rises, and they overlap. Just
        // outside the bank three layers of 0.08, 0.14 and 0.20 add up to about 37 %, fading to 8 %
        // at the outermost edge.
        brush::smoothClosed(cr, scaled(rim, c, 1.14 - i * 0.035));
        brush::color(cr, Rgb::hex(0x56663A), 0.08 + i * 0.06);
        cairo_fill(cr);
    }
    // The bank: damp earth, seen more on the near side than the far one.
    cairo_new_path(cr);
    brush::smoothClosed(cr, scaled(rim, c, 1.04));
    brush::fillVertical(cr, c.y - b, Rgb::hex(0x6A6440), c.y + b, Rgb::hex(0x4E4830));
    std::vector<Point> water = scaled(rim, {c.x, c.y - b * 0.06}, 0.93);
    cairo_new_path(cr);
    brush::smoothClosed(cr, water);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, c.y - b, 0, c.y + b);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.17, 0.30, 0.30);
    cairo_pattern_add_color_stop_rgb(g, 0.45, 0.27, 0.45, 0.43);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.38, 0.56, 0.50);
    cairo_set_source(cr, g);
    // The path is kept after the fill because the clip below is made from it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    // From here to the restore, paint stays inside the water, so the glints and ripples may be
    // placed loosely, even partly over the bank.
    cairo_clip(cr);
    // The far bank mirrored in the water, and the open sky in the middle.
    cairo_new_path(cr);
    brush::smoothClosed(cr, scaled(water, {c.x, c.y - b * 0.5}, 1.0));
    brush::color(cr, Rgb::hex(0x1C3432), 0.35);
    cairo_fill(cr);
    brush::softSpot(cr, c.x - a * 0.1, c.y + b * 0.15, a * 0.65, b * 0.45, Rgb::hex(0xA8CCC0), 0.35);
    for (int i = 0; i < 20; ++i) {
        double x = c.x + rng.range(-0.7, 0.7) * a, y = c.y + rng.range(-0.35, 0.6) * b;
        brush::ellipse(cr, x, y, rng.range(10, 32), rng.range(1.4, 2.8));
        brush::color(cr, Rgb::hex(0xD6ECE2), rng.range(0.12, 0.32));
        cairo_fill(cr);
    }
    for (int i = 0; i < 3; ++i) {
        double x = c.x + rng.range(-0.4, 0.4) * a, y = c.y + rng.range(-0.1, 0.4) * b;
        for (int r = 0; r < 3; ++r) {
            // Three rings share one centre, with half-widths of 10, 19 and 28 and opacity falling
            // from 0.2 to 0.1, as a ripple weakens outwards.
            brush::ellipse(cr, x, y, 10 + r * 9, 4 + r * 3.6);
            cairo_set_line_width(cr, 1.5);
            brush::color(cr, Rgb::hex(0xD8ECE2), 0.2 - r * 0.05);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
    // A bright lip where the water meets the near bank.
    cairo_new_path(cr);
    // Drawn after the clip is lifted, so the line keeps its full width on both sides of the
    // water's edge.
    brush::smoothClosed(cr, water);
    cairo_set_line_width(cr, 2.5);
    brush::color(cr, Rgb::hex(0xB4D2BC), 0.3);
    cairo_stroke(cr);
    // Moss, grass and a few stones along the bank.
    for (int i = 0; i < 44; ++i) {
        // The index must stay below the rim's 48 points. The point is then moved along its ray
        // from the centre, to between 0.97 and 1.07 of the rim, so the growth straddles the bank.
        const Point& p = rim[static_cast<size_t>(rng.below(static_cast<int>(rim.size())))];
        Point q = c + (p - c) * rng.range(0.97, 1.07);
        // The remainder shares out the 44 places: 11 stones, 11 patches of moss and 22 tufts of
        // grass.
        if (i % 4 == 0) {
            double r = rng.range(5, 10);
            brush::ellipse(cr, q.x + 1.5, q.y + 2, r * 1.3, r * 0.72);
            brush::color(cr, Rgb::hex(0x26302A), 0.45);
            cairo_fill(cr);
            brush::ellipse(cr, q.x, q.y, r * 1.25, r * 0.75);
            brush::fillVertical(cr, q.y - r, Rgb::hex(0xB4AE98), q.y + r, Rgb::hex(0x6E6A5C));
        } else if (i % 4 == 1) {
            brush::softSpot(cr, q.x, q.y, rng.range(10, 20), rng.range(5, 9), Rgb::hex(0x6E8A44), 0.8);
        } else {
            for (int k = 0; k < 5; ++k) {
                double h = rng.range(8, 16), lean = rng.range(-4, 4);
                cairo_new_path(cr);
                // Five blades stand 2.5 pixels apart, from 6 left of q to 4 right of it. The root
                // stays put and only the upper control point and the tip take the lean, so each
                // blade rises straight before it bends.
                cairo_move_to(cr, q.x + k * 2.5 - 6, q.y);
                cairo_curve_to(cr, q.x + k * 2.5 - 6, q.y - h * 0.6, q.x + k * 2.5 - 6 + lean, q.y - h * 0.8, q.x + k * 2.5 - 6 + lean, q.y - h);
                cairo_set_line_width(cr, 1.8);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                brush::color(cr, Rgb::hex(0x5E7A3A).mixed(Rgb::hex(0x9EB468), rng.unit()));
                cairo_stroke(cr);
            }
        }
    }
    // Grain goes on last to cover all layers alike, and has its own seed so that it takes nothing
    // from rng.
    canvas.grain(seedFor("pond-grain"), 0.04, 2.0);
    return canvas;
}

Canvas paintPathOverlay(int width, int height, const std::vector<Point>& surface, double widthScale, uint64_t seed) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seed);
    const int cells = 20;
    const double n = 2 * cells;
    auto project = [&](Point s) {
        // Turns surface coordinates, 0 to 1 along each side of the island, into pixels. (0, 0) is
        // the top corner, (1, 0) the right one at 20/41 of the height, and (1, 1) the bottom one
        // at 40/41; the last 1/41 of the picture stays empty.
        return Point{width * (0.5 + (s.x - s.y) * cells / n), height * ((s.x + s.y) * cells / (n + 1))};
    };
    // Keep the path on the island's top face.
    cairo_move_to(cr, width * 0.5, 0);
    cairo_line_to(cr, width, height * cells / (n + 1));
    cairo_line_to(cr, width * 0.5, height * n / (n + 1));
    cairo_line_to(cr, 0, height * cells / (n + 1));
    cairo_close_path(cr);
    // The clip uses the same four corners as project and is never lifted, so the bands and pebbles
    // below are all cut at the island's edge.
    cairo_clip(cr);
    std::vector<Point> line;
    for (Point s : surface) line.push_back(project(s));
    std::vector<Point> spine = brush::sampleSmooth(line, 6);
    // One cell's full width across the picture, times the scale: at a width of 1600 and a scale of
    // 1 this is 80 pixels.
    double w = 2.0 * width / n * widthScale;
    struct Band {
        double width;
        uint32_t colour;
        double alpha;
    };
    // The bands go from wide to narrow, each over the last. With w at 80 they are 100, 76, about
    // 50 and 20 pixels wide: a faint verge, the solid track, then lighter wear towards the middle.
    // Reversing the order would bury the narrow ones.
    for (Band band : {Band{1.25, 0x8F8B50, 0.35}, Band{0.95, 0x8A7650, 0.9}, Band{0.62, 0xA48E62, 0.7}, Band{0.25, 0xB9A478, 0.35}}) {
        cairo_new_path(cr);
        brush::smoothOpen(cr, line);
        cairo_set_line_width(cr, w * band.width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        brush::color(cr, Rgb::hex(band.colour), band.alpha);
        cairo_stroke(cr);
    }
    // Pebbles and worn patches along the way.
    for (size_t i = 0; i < spine.size(); i += 2) {
        Point p = spine[i];
        for (int k = 0; k < 2; ++k) {
            // The scatter is wider across than down, matching the flattened view of the ground,
            // and at 0.35 w it stays within the solid band's half-width of 0.475 w.
            Point q = p + Point{rng.range(-0.35, 0.35) * w, rng.range(-0.2, 0.2) * w};
            double r = rng.range(1.5, 3.5);
            brush::ellipse(cr, q.x, q.y, r * 1.3, r * 0.8);
            brush::color(cr, Rgb::hex(rng.chance(0.5) ? 0x6A5A40 : 0xC8B894), 0.6);
            cairo_fill(cr);
        }
    }
    return canvas;
}

Canvas paintObjectShadow(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, width / 2.0, height / 2.0);
    // The scale turns the unit circle into the ellipse and leaves 2 pixels free on each side: 256
    // × 128 gives half-axes of 126 and 62. Both sizes must exceed 4, since cairo rejects a scale
    // of zero.
    cairo_scale(cr, width / 2.0 - 2, height / 2.0 - 2);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.07, 0.09, 0.05, 0.85);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 0.07, 0.09, 0.05, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 0.8, 0.07, 0.09, 0.05, 0.18);
    // Opacity reaches zero exactly at the circle's radius, so the arc's edge leaves no visible
    // line.
    cairo_pattern_add_color_stop_rgba(g, 1, 0.07, 0.09, 0.05, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    return canvas;
}

Canvas paintIslandShadow(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    // The silhouette of a square island (20 × 20 cells, sides 1.65 rows deep) in a frame of
    // aspect 80 : 41, at 1 / 1.085 of the picture's width, centred.
    const double n = 40, e = 1.65 / (n + 1);
    // A width of 1085 gives w = 1000 and h = 512.5. With the sides' depth the silhouette is about
    // 520.6 tall, since e adds 1.65 rows to the 40 of the top face. The picture's height must
    // exceed that and leave room for the blur.
    double w = width / 1.085, h = w * (n + 1) / (2 * n);
    double x0 = (width - w) / 2, silhouetteHeight = (n / (n + 1) + e) * h, y0 = (height - silhouetteHeight) / 2;
    auto at = [&](double fx, double fy) { return Point{x0 + fx * w, y0 + fy * h}; };
    // Clockwise from the top corner. The right, bottom and left corners are lowered by e to form
    // the sides, while the upper edges stay those of the top face.
    std::vector<Point> outline = {at(0.5, 0), at(1, 20 / (n + 1)), at(1, 20 / (n + 1) + e), at(0.5, n / (n + 1) + e),
                                  at(0, 20 / (n + 1) + e), at(0, 20 / (n + 1))};
    cairo_move_to(cr, outline[0].x, outline[0].y);
    for (size_t i = 1; i < outline.size(); ++i) cairo_line_to(cr, outline[i].x, outline[i].y);
    cairo_close_path(cr);
    brush::color(cr, Rgb::hex(0x12160E), 0.9);
    cairo_fill(cr);
    // The blur grows with the width, about 24 pixels at 1085, and spreads into the 42.5 pixels
    // left free at each side. It acts on the whole canvas, so it has to follow the fill.
    canvas.blur(width * 0.022);
    return canvas;
}

Canvas paintSoil(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("soil"));
    const int period = 8;
    // Cairo must finish its pending drawing before the pixels are written directly, and must be
    // told afterwards that they changed; otherwise later drawing may work from stale contents.
    cairo_surface_flush(canvas.surface());
    for (int y = 0; y < height; ++y) {
        uint32_t* px = canvas.row(y);
        for (int x = 0; x < width; ++x) {
            double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            // The noise runs 8 units across the strip and gets the same 8 as its period, so the
            // left and right edges join. The grain below does this with 32; a changed factor needs
            // its period changed too.
            double warp = fractalNoise(u * period, v * 3, 5, 3, period, 0);
            // Seven half-turns from top to bottom give three and a half bands, and the warp shifts
            // them up and down so they don't run level.
            double strata = 0.5 + 0.5 * std::sin((v * 7 + warp * 1.6) * M_PI);
            double grain = fractalNoise(u * period * 4, v * 12, 9, 2, period * 4, 0);
            Rgb top = Rgb::hex(0x7A6642), bottom = Rgb::hex(0x43361F);
            Rgb c = top.mixed(bottom, std::pow(v, 0.8));
            // The sixth power keeps only the crests: strata at 1 mixes in 35 % of the pale tone,
            // at 0.5 only about 0.5 %.
            c = c.mixed(Rgb::hex(0x8E7A52), std::pow(strata, 6) * 0.35).scaled(0.9 + grain * 0.2);
            auto ch = [](double value) { return static_cast<uint32_t>(std::clamp(std::lround(value * 255), 0l, 255l)); };
            // Full alpha keeps the soil opaque, so the colour needs no premultiplying.
            px[x] = 0xFF000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
        }
    }
    cairo_surface_mark_dirty(canvas.surface());
    // Stones and roots, each drawn at x and x ± width so the strip repeats seamlessly.
    for (int i = 0; i < 30; ++i) {
        // Place and size are drawn once, before the three copies, so the copies match. At a width
        // of 512, a stone at x = 508 also appears at −4, which fills in the part cut off at the
        // right. Radii are 4 to 12 pixels at a height of 256 and grow with it.
        double x = rng.range(0, width), y = rng.range(0.15, 0.95) * height, r = rng.range(4, 12) * height / 256;
        Rgb stone = Rgb::hex(rng.chance(0.5) ? 0x8A806A : 0x6E6452);
        for (double dx : {-static_cast<double>(width), 0.0, static_cast<double>(width)}) {
            brush::ellipse(cr, x + dx + r * 0.15, y + r * 0.2, r * 1.35, r * 0.85);
            brush::color(cr, Rgb::hex(0x2A2216), 0.45);
            cairo_fill(cr);
            brush::ellipse(cr, x + dx, y, r * 1.3, r * 0.8);
            brush::fillVertical(cr, y - r, stone.scaled(1.15), y + r, stone.scaled(0.75));
        }
    }
    for (int i = 0; i < 10; ++i) {
        double x = rng.range(0, width), len = rng.range(0.25, 0.7) * height;
        std::vector<Point> root = {{x, 0}};
        // Each point strays up to 14 pixels from the starting x, not from the point before, so a
        // root cannot drift far sideways on its way down.
        for (int k = 1; k <= 4; ++k) root.push_back({x + rng.range(-14, 14), len * k / 4});
        for (double dx : {-static_cast<double>(width), 0.0, static_cast<double>(width)}) {
            std::vector<Point> shifted;
            for (Point p : root) shifted.push_back({p.x + dx, p.y});
            cairo_new_path(cr);
            brush::limb(cr, shifted, rng.range(3, 6), 0.8);
            brush::color(cr, Rgb::hex(0x3A2C1C), 0.75);
            cairo_fill(cr);
        }
    }
    return canvas;
}

Canvas paintGrassLip(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("grass-lip"));
    cairo_rectangle(cr, 0, 0, width, height);
    brush::color(cr, Rgb::hex(0x5E6E3E));
    cairo_fill(cr);
    // Strands hanging over the rim, drawn all over: wherever the rim falls, strands are there.
    for (int i = 0; i < width * height / 90; ++i) {
        double x = rng.range(0, width), y = rng.range(-10, height);
        double len = rng.range(5, 14), lean = rng.range(-2, 2);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 1.2, y);
        // Down one side to the tip and back up the other, giving a blade 2.4 pixels wide at its
        // root and pointed at its end.
        cairo_curve_to(cr, x - 1, y + len * 0.5, x + lean, y + len * 0.8, x + lean, y + len);
        cairo_curve_to(cr, x + lean + 0.3, y + len * 0.7, x + 1, y + len * 0.4, x + 1.2, y);
        cairo_close_path(cr);
        double t = rng.unit();
        brush::color(cr, Rgb::hex(0x4A5A30).mixed(Rgb::hex(0x8E9E58), t));
        cairo_fill(cr);
    }
    return canvas;
}

Canvas paintCanopyBackdrop(int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    Rng rng(seedFor("canopy"));
    struct Line {
        double top;       // fraction of the height where crowns start
        double crown;     // crown radius, fraction of the height
        Ramp tones;
    };
    auto ramp = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
        return Ramp{Rgb::hex(a), Rgb::hex(b), Rgb::hex(c), Rgb::hex(d), Rgb::hex(e)};
    };
    // Ordered from the farthest line to the nearest, because each is painted over the one before;
    // nearer lines sit lower, have larger crowns and darker tones.
    const Line lines[] = {
        {0.30, 0.075, ramp(0x4E6A5E, 0x5E7C6A, 0x6E8C74, 0x82A080, 0x9EB892)},
        {0.42, 0.085, ramp(0x34503E, 0x42624A, 0x527456, 0x668864, 0x86A276)},
        {0.56, 0.095, ramp(0x22382A, 0x2C4634, 0x38563E, 0x4A6A4A, 0x66845C)},
    };
    for (const Line& line : lines) {
        double r0 = line.crown * height;
        // At a height of 1000 the farthest line has r0 = 75 and baseY = 375.
        double baseY = line.top * height + r0;
        struct Crown {
            double x, y, r;
            bool conifer;
        };
        std::vector<Crown> crowns;
        // Crowns start and end beyond the picture so the edges aren't bare. Each step is at least
        // 0.735 r0, which ends the loop as long as the height is positive.
        for (double x = -r0; x < width + r0;) {
            double r = r0 * rng.range(0.7, 1.25);
            crowns.push_back({x, baseY - rng.range(-0.5, 0.8) * r0, r, rng.chance(0.14)});
            x += r * rng.range(1.05, 1.5);
        }
        // The body of the line, one colour, behind every crown of it.
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, baseY, width, height - baseY);
        for (const Crown& c : crowns) cairo_rectangle(cr, c.x - c.r * 0.8, c.y, c.r * 1.6, baseY - c.y + 1);
        brush::color(cr, line.tones.shadow);
        cairo_fill(cr);
        for (const Crown& c : crowns) {
            if (c.conifer) {
                // A soft spire of drooping tiers.
                double h = c.r * rng.range(1.7, 2.2), half = c.r * 0.95;
                std::vector<Point> spire;
                int steps = 6;
                for (int i = 0; i <= steps; ++i) {
                    double f = static_cast<double>(i) / steps;
                    // Climbs the left side from foot to tip; the next loop comes down the right.
                    // Even steps jut out by a further 0.12 of the radius, shrinking to nothing at
                    // the tip, which gives the tiered outline.
                    spire.push_back({c.x - half * (1 - f) - (i % 2 ? 0 : c.r * 0.12 * (1 - f)), c.y + c.r * 0.5 - h * f});
                }
                for (int i = steps; i >= 0; --i) {
                    double f = static_cast<double>(i) / steps;
                    spire.push_back({c.x + half * (1 - f) + (i % 2 ? 0 : c.r * 0.12 * (1 - f)), c.y + c.r * 0.5 - h * f});
                }
                cairo_new_path(cr);
                brush::smoothClosed(cr, spire);
                // The fill uses up the path, so a copy is kept to clip the tiers and is freed once
                // they are drawn.
                cairo_path_t* shape = cairo_copy_path(cr);
                cairo_pattern_t* g = cairo_pattern_create_linear(c.x - half, 0, c.x + half, 0);
                Rgb lit = line.tones.at(0.55), dark = line.tones.at(0.08);
                cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
                cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                // Drooping tiers, lighter on their upper edge.
                cairo_save(cr);
                cairo_append_path(cr, shape);
                cairo_clip(cr);
                for (int t = 1; t < 5; ++t) {
                    double y = c.y + c.r * 0.5 - h * t / 5.0;
                    cairo_new_path(cr);
                    cairo_move_to(cr, c.x - half, y + h * 0.06);
                    cairo_curve_to(cr, c.x - half * 0.3, y - h * 0.02, c.x + half * 0.3, y - h * 0.02, c.x + half, y + h * 0.06);
                    cairo_set_line_width(cr, c.r * 0.08);
                    brush::color(cr, line.tones.at(0.75), 0.45);
                    cairo_stroke(cr);
                }
                cairo_restore(cr);
                cairo_path_destroy(shape);
                // Skips the round crown below. The clip has to be restored and the copied path
                // freed before this point.
                continue;
            }
            // Soft rounded crowns: a gradient body and a few leafy lights on the upper left.
            cairo_new_path(cr);
            brush::blob(cr, c.x, c.y, c.r, c.r * 0.9, rng, 0.08, 11);
            cairo_pattern_t* g = cairo_pattern_create_radial(c.x - c.r * 0.4, c.y - c.r * 0.45, 0, c.x, c.y, c.r * 1.2);
            Rgb lit = line.tones.at(0.6), dark = line.tones.at(0.05);
            cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
            cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            for (int k = 0; k < 70; ++k) {
                // In cairo y runs down, so these angles sweep from the left over the top to the
                // upper right. The square root spreads the dabs evenly over the area instead of
                // crowding them at the centre.
                double a = rng.range(M_PI * 0.9, M_PI * 1.8), rr = std::sqrt(rng.range(0.1, 1.0)) * 0.95;
                // Brightness peaks at 1.3π, up and to the left, reaching 0.975 at the outer edge.
                // This number hides the colour of the same name above.
                double lit = 0.5 + 0.5 * std::cos(a - M_PI * 1.3) * rr;
                brush::ellipse(cr, c.x + std::cos(a) * c.r * rr, c.y + std::sin(a) * c.r * rr * 0.9, c.r * 0.09, c.r * 0.065,
                               rng.range(-0.8, 0.8));
                brush::color(cr, line.tones.at(0.35 + 0.6 * lit + rng.range(-0.1, 0.1)), 0.55);
                cairo_fill(cr);
            }
        }
        // Shade gathering at the foot of the line.
        cairo_rectangle(cr, 0, baseY - r0 * 0.2, width, height - baseY + r0 * 0.2);
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, baseY - r0 * 0.2, 0, baseY + r0 * 1.5);
        Rgb sh = line.tones.shadow;
        cairo_pattern_add_color_stop_rgba(fade, 0, sh.r, sh.g, sh.b, 0);
        // Beyond baseY + 1.5 r0 the gradient holds its last colour, so the foot of the line is
        // solid shadow down to the bottom of the picture.
        cairo_pattern_add_color_stop_rgba(fade, 1, sh.r, sh.g, sh.b, 1);
        cairo_set_source(cr, fade);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
    }
    canvas.grain(seedFor("canopy-grain"), 0.04, 3.0);
    return canvas;
}

} // namespace orvane::art
