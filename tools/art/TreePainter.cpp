/*
 * Turns a TreeDesign and a seed into a finished picture with cairo. paintTree works from back to
 * front: soil, trunk limbs, the crown of clumps and nearer limbs sorted by depth, then sprigs,
 * twigs, grass and falling leaves, and last the canvas-wide finishing and glow lights. Helpers
 * take the cairo context and mostly one shared Rng, so the order of random draws is part of the
 * picture: an added, removed or moved draw changes whatever is drawn after it. Leaf tones come
 * from a fixed light and surface normals, while limbs, sprigs and shadows imitate the same light
 * with offsets to the upper left or lower right.
 */
#include "art/TreePainter.h"

#include "art/Random.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace orvane::art {
namespace {

// Light falls from the upper left and a little toward the viewer (x right, y down, z out).
const double lightX = -0.50, lightY = -0.72, lightZ = 0.48;

// Expects a normal of length 1, because only the light vector's length is divided out. Faces
// turned away give 0 rather than a negative value; one facing the viewer, (0, 0, 1), gives about
// 0.48.
double lambert(double nx, double ny, double nz) {
    double len = std::sqrt(lightX * lightX + lightY * lightY + lightZ * lightZ);
    return std::max(0.0, (nx * lightX + ny * lightY + nz * lightZ) / len);
}

// Stands in for a rounded volume, either a single clump or the whole crown, so that flat dabs can
// be shaded as if they lay on its surface.
struct Ellipsoid {
    Point c;
    double rx = 1, ry = 1;
    // The surface normal of a point inside the ellipsoid seen from the front.
    void normalAt(Point p, double& nx, double& ny, double& nz) const {
        // Offsets are measured in radii, with a floor of 1 pixel so a zero radius cannot divide by
        // zero.
        nx = (p.x - c.x) / std::max(rx, 1.0);
        ny = (p.y - c.y) / std::max(ry, 1.0);
        double d = nx * nx + ny * ny;
        // A point outside is pulled back to the rim, where the normal lies flat in the picture.
        // With both radii 10, an offset of (6, 0) gives nx 0.6 and nz 0.8, while (20, 0) is scaled
        // by 0.5 to nx 1 and nz 0.
        if (d > 1) {
            double k = 1 / std::sqrt(d);
            nx *= k;
            ny *= k;
            d = 1;
        }
        nz = std::sqrt(std::max(0.0, 1 - d));
    }
};

void strokeLine(cairo_t* cr, Point a, Point b, double width, Rgb c, double alpha) {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    brush::color(cr, c, alpha);
    cairo_stroke(cr);
}

// Fills the silhouette, clips to it, lays shading strips over the fill, then walks along the spine
// scattering bark marks. It serves trunk, branches and twigs alike, since mark size and frequency
// follow the local width.
void paintLimb(cairo_t* cr, const TreeDesign& d, const Limb& limb, Rng& rng) {
    const Ramp& bark = d.bark;
    cairo_save(cr);
    cairo_new_path(cr);
    brush::limb(cr, limb.spine, limb.startWidth, limb.endWidth);
    brush::color(cr, bark.base);
    // The path has to survive the fill because the clip on the next line uses it. The clip keeps
    // shading, cracks and moss inside the limb until the closing restore.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Cylinder shading: a shaded far side, a broad lit side toward the light, a narrow bright streak.
    cairo_new_path(cr);
    brush::limb(cr, limb.spine, limb.startWidth, limb.endWidth, 0.34, 0.5);
    brush::color(cr, bark.shadow, 0.9);
    cairo_fill(cr);
    brush::limb(cr, limb.spine, limb.startWidth, limb.endWidth, -0.14, 0.56);
    brush::color(cr, bark.mid, 0.9);
    cairo_fill(cr);
    brush::limb(cr, limb.spine, limb.startWidth, limb.endWidth, -0.27, 0.2);
    brush::color(cr, bark.light, 0.75);
    cairo_fill(cr);

    std::vector<Point> s = brush::sampleSmooth(limb.spine, 2.0);
    double total = 0;
    for (size_t i = 1; i < s.size(); ++i) total += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
    double along = 0;
    // The first and last samples get no marks, since the direction is taken from the neighbours on
    // both sides. This also makes a spine with fewer than three samples pass through without
    // marks.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        along += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
        // Progress is measured by length, not by sample index, so uneven samples still give the
        // right width. A limb going from 40 to 10 wide is 25 wide at t 0.5. The floor of 1 guards
        // against a spine of zero length.
        double t = along / std::max(total, 1.0);
        double w = limb.startWidth + (limb.endWidth - limb.startWidth) * t;
        Point dir = s[i + 1] - s[i - 1];
        double len = std::max(std::hypot(dir.x, dir.y), 1e-6);
        // The normal is the tangent turned by a quarter, so a mark's place is its sample plus the
        // normal times a signed distance from the spine.
        Point tangent = dir * (1 / len), normal{-tangent.y, tangent.x};
        if (d.birchBark) {
            // Birch: dark horizontal bands and lenticels across the white bark.
            if (rng.chance(w > 10 ? 0.11 : 0.06)) {
                double across = rng.range(-0.42, 0.42) * w;
                double span = rng.range(0.15, 0.6) * w;
                strokeLine(cr, s[i] + normal * (across - span / 2), s[i] + normal * (across + span / 2),
                           rng.range(1.0, 3.0) * std::min(1.0, w / 16 + 0.35), d.barkMark, 0.85);
            }
        } else if (w > 5 && rng.chance(0.24)) {
            double across = rng.range(-0.42, 0.42) * w;
            // Thin limbs get shorter cracks: at width 10 the factor is 0.8, and from width 14 on
            // it stays at 1.
            double length = rng.range(4, 13) * std::min(1.0, w / 20 + 0.3);
            Point a = s[i] + normal * across;
            // The product is the mark's horizontal offset from the spine, so a negative value
            // means the left, lit side whichever way the spine runs. Testing the sign of across
            // alone would swap sides on a limb drawn downward.
            bool lit = across * normal.x < 0 && rng.chance(0.55);
            strokeLine(cr, a, a + tangent * length, rng.range(0.8, 1.9), lit ? bark.highlight : d.barkMark,
                       lit ? 0.4 : 0.5);
        }
        // Moss keeps to the first half of thick limbs, counted from the start of the spine, so
        // spines have to begin at the root end for it to sit low.
        if (d.mossyBark && w > 12 && t < 0.5 && rng.chance(0.3)) {
            double across = rng.range(-0.48, 0.1) * w;
            Point p = s[i] + normal * across;
            brush::softSpot(cr, p.x, p.y, w * rng.range(0.12, 0.26), w * rng.range(0.08, 0.16), d.moss, 0.6);
        }
    }
    cairo_restore(cr);
}

// Only adds the outline of one leaf to the current path; the caller clears the path before and
// sets the color and fills after. The maple shape also draws random numbers, so painting dabs in
// another order changes later results.
void dabPath(cairo_t* cr, Foliage f, Point p, double r, double angle, Rng& rng) {
    switch (f) {
    case Foliage::leafy: brush::ellipse(cr, p.x, p.y, r, r * 0.72, angle); break;
    case Foliage::airy: brush::ellipse(cr, p.x, p.y, r * 0.85, r * 0.58, angle); break;
    case Foliage::blossom: brush::ellipse(cr, p.x, p.y, r, r * 0.88, angle); break;
    case Foliage::fan: {
        // A ginkgo leaf: a fan opening downward from its stalk.
        double a = M_PI / 2 + angle * 0.6;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, p.x, p.y - r * 0.55);
        cairo_arc(cr, p.x, p.y - r * 0.55, r * 1.3, a - 0.9, a - 0.08);
        // Stepping in to radius r between two arcs of radius 1.3 r cuts the notch in the middle of
        // the fan.
        cairo_line_to(cr, p.x + std::cos(a) * r * 1.0, p.y - r * 0.55 + std::sin(a) * r * 1.0);
        cairo_arc(cr, p.x, p.y - r * 0.55, r * 1.3, a + 0.08, a + 0.9);
        cairo_close_path(cr);
        break;
    }
    case Foliage::maple: {
        cairo_new_sub_path(cr);
        for (int k = 0; k < 10; ++k) {
            // Even steps are the five tips and odd steps the hollows between them, 36 degrees
            // apart. Only the tips vary in length, which takes five random draws per leaf.
            double rr = (k % 2 == 0 ? 1.15 : 0.5) * r * (k % 2 == 0 ? rng.range(0.85, 1.05) : 1.0);
            double a = angle - M_PI / 2 + k * M_PI / 5;
            double x = p.x + std::cos(a) * rr, y = p.y + std::sin(a) * rr;
            if (k == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        break;
    }
    case Foliage::needle: brush::ellipse(cr, p.x, p.y, r * 1.55, r * 0.34, angle); break;
    case Foliage::plum:
        for (int k = 0; k < 5; ++k) {
            double a = angle + k * 2 * M_PI / 5;
            brush::ellipse(cr, p.x + std::cos(a) * r * 0.44, p.y + std::sin(a) * r * 0.44, r * 0.42, r * 0.42);
        }
        break;
    }
}

// Dabs are collected before painting because they have to be sorted by tone first.
struct Dab {
    Point p;
    double r, angle, tone;
};

// Builds one leafy mass in layers: a soft gradient base, dabs over the area and rim sorted from
// dark to light, bright touches, and flowers for the blossoming kinds. The crown is passed in so
// that each clump is shaded partly by its place in the whole tree.
void paintClump(cairo_t* cr, const TreeDesign& d, const Clump& c, const Ellipsoid& crown, Rng& rng) {
    Ellipsoid local{c.centre, c.rx, c.ry};
    // Farther clumps are dimmer: depth 0 gives 0.66, depth 0.5 gives 0.83 and depth 1 gives full
    // light.
    double depthLight = 0.66 + 0.34 * c.depth;
    // Underpainting: a rounded mass from its lit upper left into its shade.
    cairo_new_path(cr);
    brush::blob(cr, c.centre.x, c.centre.y, c.rx * 0.94, c.ry * 0.94, rng, 0.06, 10);
    cairo_pattern_t* g = cairo_pattern_create_radial(c.centre.x - c.rx * 0.38, c.centre.y - c.ry * 0.45, 0,
                                                     c.centre.x - c.rx * 0.1, c.centre.y - c.ry * 0.1, std::max(c.rx, c.ry) * 1.2);
    Rgb lit = d.leaves.at(0.5 * depthLight), mid = d.leaves.at(0.22 * depthLight), dark = d.leaves.at(0.0);
    cairo_pattern_add_color_stop_rgba(g, 0, lit.r, lit.g, lit.b, d.baseFill);
    cairo_pattern_add_color_stop_rgba(g, 0.55, mid.r, mid.g, mid.b, d.baseFill);
    cairo_pattern_add_color_stop_rgba(g, 1, dark.r, dark.g, dark.b, d.baseFill);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // Leaf dabs scale with the clump, so a clump keeps its rounded form at any size.
    double dab = std::clamp(std::min(c.rx, c.ry) * 0.2, d.dabSize * 0.6, d.dabSize * 1.5);
    double area = M_PI * c.rx * c.ry;
    // Enough dabs to cover the area about 1.9 times at density 1. With dabSize 10, a clump of
    // radii 60 and 40 gets dabs of 8 and a count of 71. The minimum of 8 also keeps dabs from
    // being empty, which the flower pick below relies on.
    int count = std::max(8, static_cast<int>(d.density * area / (M_PI * dab * dab) * 1.9));
    std::vector<Dab> dabs;
    dabs.reserve(static_cast<size_t>(count) + 24);
    auto add = [&](Point p, double size) {
        double nx, ny, nz, gx, gy, gz;
        // Three quarters of the normal come from the clump and one quarter from the crown, so
        // clumps look round by themselves while the tree as a whole still has a lit and a shaded
        // side.
        local.normalAt(p, nx, ny, nz);
        crown.normalAt(p, gx, gy, gz);
        double mx = 0.75 * nx + 0.25 * gx, my = 0.75 * ny + 0.25 * gy, mz = 0.75 * nz + 0.25 * gz;
        double len = std::max(std::sqrt(mx * mx + my * my + mz * mz), 1e-6);
        double lam = lambert(mx / len, my / len, mz / len);
        // A dab facing the viewer at depth 1 lands near 0.5 before the noise, and one turned away
        // from the light at 0.04. Full light at depth 1 gives 1.06, so tones can pass 1 before
        // they reach the ramp.
        double tone = 0.04 + 1.02 * std::pow(lam, 1.1) * depthLight + rng.gauss() * 0.045;
        double angle = rng.range(-0.9, 0.9);
        if (d.foliage == Foliage::needle) angle = (p.x < c.centre.x ? M_PI - 1 : 1) * rng.range(0.25, 0.6);
        dabs.push_back({p, size, angle, tone});
    };
    for (int i = 0; i < count; ++i) {
        double a = rng.range(0, 2 * M_PI);
        // The square root spreads dabs evenly over the area; without it they would crowd at the
        // centre.
        double rr = std::sqrt(rng.unit()) * 0.98;
        add({c.centre.x + std::cos(a) * rr * c.rx, c.centre.y + std::sin(a) * rr * c.ry}, dab * rng.range(0.75, 1.2));
    }
    // A scalloped rim: dabs standing just on the edge make the silhouette leafy.
    int rim = static_cast<int>(2 * M_PI * std::max(c.rx, c.ry) / (dab * 1.5));
    // Each rim dab gets an equal slice of the circle with a jitter of up to 0.3 of a slice, so
    // gaps stay small. The spacing is 1.5 dab sizes along a circle of the larger radius.
    for (int i = 0; i < rim; ++i) {
        double a = (i + rng.range(-0.3, 0.3)) * 2 * M_PI / rim;
        double rr = rng.range(0.9, 1.0);
        add({c.centre.x + std::cos(a) * rr * c.rx, c.centre.y + std::sin(a) * rr * c.ry}, dab * rng.range(0.7, 1.0));
    }
    // Dark dabs go down first and light ones cover them, which makes the lit leaves stand in
    // front. The stable sort keeps equal tones in creation order, so a seed repeats its picture.
    std::stable_sort(dabs.begin(), dabs.end(), [](const Dab& a, const Dab& b) { return a.tone < b.tone; });
    for (const Dab& dd : dabs) {
        cairo_new_path(cr);
        dabPath(cr, d.foliage, dd.p, dd.r, dd.angle, rng);
        brush::color(cr, d.leaves.at(dd.tone), d.foliage == Foliage::airy ? 0.94 : 1.0);
        cairo_fill(cr);
    }
    // A few small bright touches on the lit cap.
    int sparks = count / 7;
    for (int i = 0; i < sparks; ++i) {
        // With y pointing down, these angles run from the left edge over the top to a little right
        // of it, which is the side facing the light.
        double a = rng.range(M_PI * 1.0, M_PI * 1.6);
        double rr = rng.range(0.25, 0.8);
        Point p{c.centre.x + std::cos(a) * rr * c.rx, c.centre.y + std::sin(a) * rr * c.ry};
        cairo_new_path(cr);
        dabPath(cr, d.foliage, p, dab * rng.range(0.4, 0.6), rng.range(-0.9, 0.9), rng);
        brush::color(cr, d.leaves.at(rng.range(0.82, 1.0) * depthLight + 0.05), 0.9);
        cairo_fill(cr);
    }
    // Blossoms: small bright flowers over the lit side.
    if (d.foliage == Foliage::blossom || d.foliage == Foliage::plum) {
        int flowers = count / 4;
        for (int i = 0; i < flowers; ++i) {
            const Dab& dd = dabs[static_cast<size_t>(rng.below(static_cast<int>(dabs.size())))];
            // Shaded picks are dropped without a retry, so the flower count is an upper limit. The
            // same dab may also be picked more than once.
            if (dd.tone < 0.45) continue;
            cairo_new_path(cr);
            dabPath(cr, Foliage::plum, dd.p, dab * 0.5, rng.range(0, 6.28), rng);
            brush::color(cr, d.leaves.highlight.mixed(Rgb{1, 1, 1}, 0.3), 0.92);
            cairo_fill(cr);
            brush::ellipse(cr, dd.p.x, dd.p.y, dab * 0.11, dab * 0.11);
            brush::color(cr, Rgb::hex(0xE2A84A), 0.9);
            cairo_fill(cr);
        }
    }
}

// Darkens what is already painted where a nearer clump will sit, so the layers read apart.
void castShadow(cairo_t* cr, const TreeDesign& d, const Clump& c) {
    cairo_save(cr);
    // This operator paints only where something is already painted and leaves its opacity alone,
    // so the shadow cannot widen the tree's silhouette.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    // The spot is shifted down and to the right, away from the light, and is slightly larger than
    // the clump so its edge shows around it.
    brush::softSpot(cr, c.centre.x + c.rx * 0.14, c.centre.y + c.ry * 0.2, c.rx * 1.12, c.ry * 1.08,
                    d.leaves.shadow.scaled(0.5), 0.62);
    cairo_restore(cr);
}

// Lays the path of one larger, individually placed leaf, needle spray or bud from base to tip,
// then fills it with a single gradient. The sprig's own colors win over the tree's leaf ramp when
// present.
void paintSprig(cairo_t* cr, const TreeDesign& d, const Sprig& s, Rng& rng) {
    Point dir = s.tip - s.base;
    double len = std::hypot(dir.x, dir.y);
    // Needle stems divide by this length, so a sprig whose base and tip coincide is skipped.
    if (len <= 0) return;
    const Ramp& tones = s.colors ? *s.colors : d.leaves;
    // At tone 0.8 the light end is capped at 1.0 and the dark end falls to 0.32.
    Rgb base = tones.at(s.tone), light = tones.at(std::min(1.0, s.tone + 0.3)), dark = tones.at(s.tone * 0.4);
    cairo_new_path(cr);
    switch (s.shape) {
    case Foliage::fan: {
        double a = std::atan2(dir.y, dir.x);
        cairo_move_to(cr, s.base.x, s.base.y);
        cairo_arc(cr, s.base.x, s.base.y, len, a - 0.75, a - 0.06);
        cairo_line_to(cr, s.base.x + std::cos(a) * len * 0.82, s.base.y + std::sin(a) * len * 0.82);
        cairo_arc(cr, s.base.x, s.base.y, len, a + 0.06, a + 0.75);
        cairo_close_path(cr);
        break;
    }
    case Foliage::maple: {
        double a = std::atan2(dir.y, dir.x);
        Point c = s.base + dir * 0.5;
        // Ten points alternate between long and short radii to form five lobes. The first tip lies
        // along the sprig's direction and reaches 1.12 times its length from the base, since the
        // star is centred halfway.
        for (int k = 0; k < 10; ++k) {
            double rr = (k % 2 == 0 ? 0.62 : 0.26) * len;
            double ang = a + k * M_PI / 5;
            double x = c.x + std::cos(ang) * rr, y = c.y + std::sin(ang) * rr;
            if (k == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        break;
    }
    case Foliage::needle: {
        // A little fir sprig: needles along a short stem.
        for (int k = 1; k <= 7; ++k) {
            double t = k / 8.0;
            Point p = s.base + dir * t;
            Point n{-dir.y / len, dir.x / len};
            // Needles shorten toward the tip: at width 10 they start near 10.1 and end near 4.9.
            double l = s.width * (1.1 - t * 0.7);
            for (int side : {-1, 1}) {
                Point tip = p + n * (side * l) + dir * (0.18);
                brush::leaf(cr, p, tip, l * 0.28);
            }
        }
        brush::leaf(cr, s.base, s.tip, s.width * 0.3);
        break;
    }
    case Foliage::blossom:
    case Foliage::plum: {
        // A round bud with its petals just opening.
        Point c = s.base + dir * 0.75;
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * M_PI / 5 - M_PI / 2;
            brush::ellipse(cr, c.x + std::cos(a) * s.width * 0.32, c.y + std::sin(a) * s.width * 0.32, s.width * 0.36, s.width * 0.36);
        }
        break;
    }
    default: brush::leaf(cr, s.base, s.tip, s.width); break;
    }
    // The gradient runs from upper left to lower right whichever way the sprig points, so sprigs
    // at different angles still share one light.
    cairo_pattern_t* g = cairo_pattern_create_linear(s.base.x - s.width, s.base.y - len, s.base.x + s.width, s.base.y + len * 0.2);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (s.shape == Foliage::leafy) {
        // The midrib.
        cairo_new_path(cr);
        cairo_move_to(cr, s.base.x, s.base.y);
        Point m = s.base + dir * 0.8;
        cairo_line_to(cr, m.x, m.y);
        cairo_set_line_width(cr, std::max(1.0, s.width * 0.07));
        brush::color(cr, light, 0.6);
        cairo_stroke(cr);
    }
    (void)rng;
}

void paintMound(cairo_t* cr, const TreeDesign& d, Rng& rng) {
    double cx = d.width / 2.0, foot = d.footY;
    double rx = d.width * 0.13, ry = d.width * 0.032;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - rx, foot);
    cairo_curve_to(cr, cx - rx * 0.6, foot - ry * 2.2, cx + rx * 0.6, foot - ry * 2.2, cx + rx, foot);
    cairo_close_path(cr);
    brush::fillVertical(cr, foot - ry * 2, d.soil.light, foot, d.soil.shadow);
    for (int i = 0; i < 9; ++i) {
        double x = cx + rng.range(-0.75, 0.75) * rx, y = foot - rng.range(0.2, 1.2) * ry;
        double r = rng.range(1.5, 3.2) * d.width / 512;
        brush::ellipse(cr, x, y, r * 1.3, r);
        brush::color(cr, rng.chance(0.5) ? d.soil.highlight : d.soil.base, 0.8);
        cairo_fill(cr);
    }
}

// Blades alternate left and right of the trunk and lean outward. trunkHalf sets their distance
// from the centre: with 20 they stand 11 to 30 pixels out, so some overlap the trunk's foot and
// others stand beside it.
void paintGrass(cairo_t* cr, const TreeDesign& d, double trunkHalf, Rng& rng) {
    double cx = d.width / 2.0;
    for (int i = 0; i < d.grassBlades; ++i) {
        int side = i % 2 == 0 ? -1 : 1;
        double x = cx + side * (trunkHalf * rng.range(0.55, 1.5));
        double h = rng.range(9, 24) * d.width / 512;
        double lean = side * rng.range(1, 7) * d.width / 512;
        Point base{x, d.footY - 0.5}, tip{x + lean, d.footY - h};
        cairo_new_path(cr);
        cairo_move_to(cr, base.x - 2.2, base.y);
        cairo_curve_to(cr, base.x - 1, base.y - h * 0.5, tip.x - lean * 0.3, tip.y + h * 0.3, tip.x, tip.y);
        cairo_curve_to(cr, tip.x - lean * 0.2, tip.y + h * 0.35, base.x + 1, base.y - h * 0.4, base.x + 2.2, base.y);
        cairo_close_path(cr);
        brush::color(cr, d.grass.at(rng.range(0.3, 0.95)));
        cairo_fill(cr);
    }
}

} // namespace

// The layers depend on this order: shadows darken only what is already there, later paint covers
// earlier paint, and the canvas-wide effects need the finished tree.
Canvas paintTree(const TreeDesign& d, uint64_t seed) {
    Rng rng(seed);
    Canvas canvas(d.width, d.height);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // Nothing reaches below the foot: the transparent rows under it place the tree on its spot.
    cairo_rectangle(cr, 0, 0, d.width, d.footY);
    cairo_clip(cr);

    if (d.soilMound) paintMound(cr, d, rng);

    // Follows the widest trunk limb for the grass below. The floor of 6 leaves room for blades on
    // a thin sprout or a design without such limbs.
    double trunkHalf = 6;
    for (const Limb& limb : d.limbs)
        if (limb.depth <= 0) {
            // Limbs at depth 0 or below are painted here, behind the whole crown; those above 0
            // wait to be mixed in among the clumps.
            paintLimb(cr, d, limb, rng);
            trunkHalf = std::max(trunkHalf, limb.startWidth * 0.5);
        }

    if (d.knot) {
        double r = d.width * 0.022;
        brush::ellipse(cr, d.knot->x, d.knot->y, r * 1.25, r * 1.7);
        brush::color(cr, d.bark.light, 0.7);
        cairo_fill(cr);
        // The dark hollow sits a little down and right of the light ellipse, which leaves a rim
        // about 0.42 r wide on the left and 0.18 r on the right.
        brush::ellipse(cr, d.knot->x + r * 0.12, d.knot->y + r * 0.1, r * 0.95, r * 1.4);
        brush::color(cr, d.outline.scaled(0.6));
        cairo_fill(cr);
    }
    if (!d.clumps.empty()) {
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (const Clump& c : d.clumps) {
            minX = std::min(minX, c.centre.x - c.rx);
            maxX = std::max(maxX, c.centre.x + c.rx);
            minY = std::min(minY, c.centre.y - c.ry);
            maxY = std::max(maxY, c.centre.y + c.ry);
        }
        // The crown spans the bounding box of the clumps, radii included. It serves both the shade
        // on the trunk and the shared part of the leaf shading.
        Ellipsoid crown{{(minX + maxX) / 2, (minY + maxY) / 2}, (maxX - minX) / 2, (maxY - minY) / 2};
        // Occlusion under the crown: the trunk darkens where the leaves shade it.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        brush::softSpot(cr, crown.c.x, maxY - crown.ry * 0.1, crown.rx * 0.55, crown.ry * 0.45, d.bark.shadow.scaled(0.5), 0.7);
        cairo_restore(cr);

        if (d.backdrop.size() >= 3) {
            cairo_new_path(cr);
            brush::smoothClosed(cr, d.backdrop);
            brush::color(cr, d.leaves.at(0.02));
            cairo_fill(cr);
        }
        struct Item {
            double depth;
            int kind; // 0 clump, 1 limb
            size_t index;
        };
        std::vector<Item> items;
        // Clumps are added before limbs and the sort is stable, so at equal depth a limb is
        // painted over the clump.
        for (size_t i = 0; i < d.clumps.size(); ++i) items.push_back({d.clumps[i].depth, 0, i});
        for (size_t i = 0; i < d.limbs.size(); ++i)
            if (d.limbs[i].depth > 0) items.push_back({d.limbs[i].depth, 1, i});
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
        for (const Item& item : items) {
            if (item.kind == 1) {
                paintLimb(cr, d, d.limbs[item.index], rng);
                continue;
            }
            const Clump& c = d.clumps[item.index];
            // The shadow has to come first, so it falls on the layers behind and not on the clump
            // itself.
            castShadow(cr, d, c);
            paintClump(cr, d, c, crown, rng);
        }
    } else {
        // Without clumps there is no depth sort, so a bare tree's front limbs are painted in the
        // order the design lists them.
        for (const Limb& limb : d.limbs)
            if (limb.depth > 0) paintLimb(cr, d, limb, rng);
    }

    for (const Sprig& s : d.sprigs) paintSprig(cr, d, s, rng);
    for (const Limb& twig : d.twigs) paintLimb(cr, d, twig, rng);
    if (d.grassBlades > 0) paintGrass(cr, d, trunkHalf, rng);

    // Falling leaves drift beside the crown, always above the foot.
    for (int i = 0; i < d.fallingLeaves; ++i) {
        double x = rng.range(0.1, 0.9) * d.width;
        double y = rng.range(0.45, 0.88) * d.footY;
        double s = rng.range(5, 9) * d.width / 512;
        double a = rng.range(0, 6.28);
        cairo_new_path(cr);
        brush::leaf(cr, {x, y}, {x + std::cos(a) * s * 2, y + std::sin(a) * s * 2}, s);
        brush::color(cr, d.leaves.at(rng.range(0.5, 1.0)));
        cairo_fill(cr);
    }
    // Ends the clip at the foot line, which therefore does not hold back the glow lights below.
    cairo_restore(cr);

    // Finishing sizes are given for a 512 wide picture; at 1024 the scale is 2 and radii double,
    // so the look stays the same.
    double scale = d.width / 512.0;
    canvas.rimLight(d.leaves.highlight.mixed(Rgb::hex(0xFFE9B0), 0.35), 0.42, d.outline, 0.3, 7 * scale);
    canvas.outline(d.outline, d.outlineAlpha, d.outlineRadius * scale);
    // The grain gets a seed derived from the picture's seed instead of a draw from rng, so it
    // repeats with the picture and leaves the glow positions alone.
    canvas.grain(seed ^ 0x5EED, 0.045, 2.5 * scale);

    // Lights are added after the outline and grain so that neither touches them. Each picks a
    // random clump and stays within 0.8 of its radii, with a wide halo under a small bright core.
    for (int i = 0; i < d.glowLights; ++i) {
        const Clump& c = d.clumps[static_cast<size_t>(rng.below(static_cast<int>(d.clumps.size())))];
        double a = rng.range(0, 6.28), rr = std::sqrt(rng.unit()) * 0.8;
        double x = c.centre.x + std::cos(a) * c.rx * rr, y = c.centre.y + std::sin(a) * c.ry * rr;
        brush::softSpot(cr, x, y, 14 * scale, 14 * scale, d.glow, 0.45);
        brush::ellipse(cr, x, y, 3.2 * scale, 3.2 * scale);
        brush::color(cr, d.glow.mixed(Rgb{1, 1, 0.85}, 0.6));
        cairo_fill(cr);
    }
    return canvas;
}

} // namespace orvane::art
