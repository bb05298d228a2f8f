#include "art/AssetGroups.h"
#include "art/Brush.h"
#include "art/Canvas.h"
#include "art/Random.h"
#include "art/TreeArt.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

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

// The status-bar glyph's shapes on its 36-unit grid: a crown of three round lobes with a small
// window of light, a trunk, and a flat diamond island with a gap above it.
struct Lobe {
    double x, y, r;
};
constexpr Lobe crown = {18, 11.5, 8.5}, leftLobe = {11.2, 15.5, 6}, rightLobe = {24.8, 15.5, 6};
constexpr Lobe crownWindow = {14.5, 10, 2.2};
constexpr double trunk[4] = {16.3, 18, 3.4, 9};
constexpr double island[4][2] = {{18, 25.5}, {31, 30}, {18, 34.5}, {5, 30}};
// The notice badge: a dot in the top right corner, in a ring cut out of the glyph.
constexpr Lobe badgeRing = {30, 8, 8}, badgeDot = {30, 8, 5};

// The status-bar glyph: a template image (only its alpha counts), a round tree on a tiny island.
Canvas paintMenuBarIcon(int size) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    double s = size / 36.0;
    cairo_scale(cr, s, s);
    brush::color(cr, Rgb{0, 0, 0});
    cairo_new_path(cr);
    for (const Lobe& l : {crown, leftLobe, rightLobe}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, l.x, l.y, l.r, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    cairo_rectangle(cr, trunk[0], trunk[1], trunk[2], trunk[3]);
    cairo_fill(cr);
    // The island: a flat diamond with a gap above it, so trunk and ground read apart.
    cairo_move_to(cr, island[0][0], island[0][1]);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, island[i][0], island[i][1]);
    cairo_close_path(cr);
    cairo_fill(cr);
    // A small window of light in the crown.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, crownWindow.x, crownWindow.y, crownWindow.r, 0, 2 * M_PI);
    cairo_fill(cr);
    return canvas;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string point(double x, double y) { return number(x) + "," + number(y); }

// Where two lobes' outlines cross: the upper point first (y grows downwards).
std::pair<std::pair<double, double>, std::pair<double, double>> crossings(const Lobe& a, const Lobe& b) {
    double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
    double along = (a.r * a.r - b.r * b.r + d * d) / (2 * d), h = std::sqrt(a.r * a.r - along * along);
    double mx = a.x + dx * along / d, my = a.y + dy * along / d;
    std::pair<double, double> p1{mx + h * dy / d, my - h * dx / d}, p2{mx - h * dy / d, my + h * dx / d};
    if (p1.second > p2.second) std::swap(p1, p2);
    return {p1, p2};
}

// An SVG arc along `l` from `from` to `to`, clockwise on screen.
std::string clockwiseArc(const Lobe& l, std::pair<double, double> from, std::pair<double, double> to) {
    double a0 = std::atan2(from.second - l.y, from.first - l.x), a1 = std::atan2(to.second - l.y, to.first - l.x);
    double span = std::fmod(a1 - a0 + 4 * M_PI, 2 * M_PI);
    return "A" + number(l.r) + "," + number(l.r) + " 0 " + (span > M_PI ? "1" : "0") + " 1 " + point(to.first, to.second);
}

std::string circlePath(const Lobe& l, bool clockwise) {
    std::string sweep = clockwise ? " 1 " : " 0 ";
    std::string r = number(l.r) + "," + number(l.r) + " 0 1" + sweep;
    return "M" + point(l.x - l.r, l.y) + "A" + r + point(l.x + l.r, l.y) + "A" + r + point(l.x - l.r, l.y) + "Z";
}

// The status-bar glyph as a symbolic icon: one colour, which the desktop's tray recolours to suit
// its panel. GTK-based trays fill every shape with their foreground; Plasma replaces the colour
// of the "current-color-scheme" style. The crown is one outline (the union of its lobes) with its
// window as a hole, so no blending or clearing is needed.
std::string menuBarIconSVG(bool withNotice, bool light) {
    auto [leftTop, leftBottom] = crossings(crown, leftLobe);
    auto [rightTop, rightBottom] = crossings(crown, rightLobe);
    std::string crownPath = "M" + point(leftTop.first, leftTop.second) + clockwiseArc(crown, leftTop, rightTop) +
                            clockwiseArc(rightLobe, rightTop, rightBottom) + clockwiseArc(crown, rightBottom, leftBottom) +
                            clockwiseArc(leftLobe, leftBottom, leftTop) + "Z" + circlePath(crownWindow, false);
    std::string trunkPath = "M" + point(trunk[0], trunk[1]) + "h" + number(trunk[2]) + "v" + number(trunk[3]) + "h" +
                            number(-trunk[2]) + "Z";
    std::string islandPath = "M" + point(island[0][0], island[0][1]);
    for (int i = 1; i < 4; ++i) islandPath += "L" + point(island[i][0], island[i][1]);
    islandPath += "Z";
    const std::string shape = R"( class="ColorScheme-Text" style="fill:currentColor" fill-rule="evenodd")";
    auto path = [&shape](const std::string& d) { return "<path" + shape + " d=\"" + d + "\"/>\n"; };
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 36 36">)" "\n"
                      R"(<style type="text/css" id="current-color-scheme">.ColorScheme-Text { color:)" +
                      std::string(light ? "#EDEDED" : "#232629") + "; }</style>\n";
    std::string glyph = path(crownPath) + path(trunkPath) + path(islandPath);
    if (withNotice) {
        // Everything but the ring around the badge.
        svg += R"(<defs><clipPath id="around-badge"><path clip-rule="evenodd" d="M-1,-1h38v38h-38Z)" +
               circlePath(badgeRing, false) + "\"/></clipPath></defs>\n";
        svg += "<g clip-path=\"url(#around-badge)\">\n" + glyph + "</g>\n" + path(circlePath(badgeDot, true));
    } else {
        svg += glyph;
    }
    return svg + "</svg>\n";
}

// The sizes of the program's icon in the desktop's icon theme (hicolor).
constexpr int appIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

} // namespace

void addBrandAssets(std::vector<Asset>& out) {
    out.push_back(imageAsset("OrvaneLogo.png", 512, 512, [] { return paintLogo(512); }));
    out.push_back(imageAsset("OrvaneMenuBarIcon.png", 36, 36, [] { return paintMenuBarIcon(36); }));
    // The program's icon where the desktop looks for it (windows, launchers, notifications).
    for (int size : appIconSizes) {
        std::string folder = std::to_string(size) + "x" + std::to_string(size);
        out.push_back(imageAsset("icons/hicolor/" + folder + "/apps/orvane.png", size, size, [size] { return paintLogo(size); }));
    }
    // The tray icon as a symbolic icon, plain and with the notice badge. Its light twin is for the
    // dark panels that draw an icon they find by name exactly as the file has it (MATE's).
    for (bool notice : {false, true})
        for (bool light : {false, true}) {
            std::string name = std::string(notice ? "orvane-tray-notice" : "orvane-tray") + (light ? "-light" : "") + "-symbolic";
            out.push_back({"icons/hicolor/scalable/status/" + name + ".svg", Asset::Kind::vector, 16, 16,
                           [notice, light] { return menuBarIconSVG(notice, light); }});
        }
}

} // namespace orvane::art
