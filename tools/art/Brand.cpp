#include "art/AssetGroups.h"
#include "art/Brush.h"
#include "art/Canvas.h"
#include "art/Random.h"
#include "art/TreeArt.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art {
namespace {

void roundedSquare(cairo_t* cr, double x, double y, double size, double radius) {
    cairo_new_path(cr);
    cairo_arc(cr, x + size - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + size - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The logo: one round tree on a little floating island, in the warm light of the wallpaper.
Canvas paintLogo(int size) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    double s = size / 512.0;
    roundedSquare(cr, 8 * s, 8 * s, 496 * s, 116 * s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.97, 0.90, 0.74);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 0.80, 0.86, 0.66);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.53, 0.65, 0.46);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_clip(cr);
    brush::softSpot(cr, 130 * s, 110 * s, 300 * s, 260 * s, Rgb::hex(0xFFE9A8), 0.7);
    // The island: a diamond top with two soil sides.
    double cx = 256 * s, top = 300 * s, half = 132 * s, depth = 40 * s;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - half, top + half / 2);
    cairo_line_to(cr, cx, top + half);
    cairo_line_to(cr, cx, top + half + depth);
    cairo_line_to(cr, cx - half, top + half / 2 + depth * 0.7);
    cairo_close_path(cr);
    brush::fillVertical(cr, top, Rgb::hex(0x7A6440), top + half + depth, Rgb::hex(0x5A4830));
    cairo_move_to(cr, cx + half, top + half / 2);
    cairo_line_to(cr, cx, top + half);
    cairo_line_to(cr, cx, top + half + depth);
    cairo_line_to(cr, cx + half, top + half / 2 + depth * 0.7);
    cairo_close_path(cr);
    brush::fillVertical(cr, top, Rgb::hex(0x5E4C32), top + half + depth, Rgb::hex(0x403222));
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx + half, top + half / 2);
    cairo_line_to(cr, cx, top + half);
    cairo_line_to(cr, cx - half, top + half / 2);
    cairo_close_path(cr);
    brush::fillVertical(cr, top, Rgb::hex(0x94A862), top + half, Rgb::hex(0x6C7E48));
    brush::softSpot(cr, cx + 34 * s, top + half * 0.56, 86 * s, 26 * s, Rgb::hex(0x2A3220), 0.45);
    // The tree, painted by the same hand as the forest's.
    uint64_t seed = seedFor("logo-tree");
    Canvas tree = paintTree(treeDesign("oak", GrowthStage::mature, false, seed), seed);
    double treeWidth = 310 * s, k = treeWidth / tree.width();
    double footRows = 22;  // the tree pictures keep this many transparent rows under the foot
    canvas.draw(tree, cx - treeWidth / 2, top + half * 0.5 - (tree.height() - footRows) * k, 1, k);
    cairo_restore(cr);
    // A fine rim so the tile holds on light and dark backgrounds alike.
    roundedSquare(cr, 9 * s, 9 * s, 494 * s, 115 * s);
    cairo_set_line_width(cr, 3 * s);
    brush::color(cr, Rgb::hex(0x3E4A2E), 0.35);
    cairo_stroke(cr);
    return canvas;
}

// The status-bar glyph: a template image (only its alpha counts), a round tree on a tiny island.
Canvas paintMenuBarIcon(int size) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    double s = size / 36.0;
    cairo_scale(cr, s, s);
    brush::color(cr, Rgb{0, 0, 0});
    cairo_new_path(cr);
    cairo_arc(cr, 18, 11.5, 8.5, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 11.2, 15.5, 6, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 24.8, 15.5, 6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 16.3, 18, 3.4, 9);
    cairo_fill(cr);
    // The island: a flat diamond with a gap above it, so trunk and ground read apart.
    cairo_move_to(cr, 18, 25.5);
    cairo_line_to(cr, 31, 30);
    cairo_line_to(cr, 18, 34.5);
    cairo_line_to(cr, 5, 30);
    cairo_close_path(cr);
    cairo_fill(cr);
    // A small window of light in the crown.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, 14.5, 10, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
    return canvas;
}

} // namespace

void addBrandAssets(std::vector<Asset>& out) {
    out.push_back(imageAsset("OrvaneLogo.png", 512, 512, [] { return paintLogo(512); }));
    out.push_back(imageAsset("OrvaneMenuBarIcon.png", 36, 36, [] { return paintMenuBarIcon(36); }));
}

} // namespace orvane::art
