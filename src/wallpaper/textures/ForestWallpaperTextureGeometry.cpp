// The island's outlines, the tile grid of a one-tile layer, the path's ribbons and details, and
// the colour and hash helpers the landscape's layers share.

#include "wallpaper/textures/ForestWallpaperTextures.h"

#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestWallpaperRendererMetrics.h"
#include "wallpaper/scene/ForestWallpaperScene.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

using platform::scene::Color;
using platform::scene::Path;
using platform::scene::Point;
using platform::scene::ShapeNode;

namespace {

// Columns, rows and their sum as doubles, each count at least 1, so no grid can overflow them.
struct GridCounts {
    // The sum is taken from the raised counts, so it is at least 2 and every division by it below
    // is defined.
    double a, b, s;
    GridCounts(std::int64_t columns, std::int64_t rows)
        : a(double(std::max<std::int64_t>(columns, 1))), b(double(std::max<std::int64_t>(rows, 1))), s(a + b) {}
};

Point midpoint(Point p, Point q) { return (p + q) * 0.5; }

double length(Point p) { return std::hypot(p.x, p.y); }

// The sRGB transfer curve undone for one channel: a straight line near black, a power curve above
// it. Luminance weights only hold for these linear values.
double linearised(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Blends channel by channel on the stored sRGB values and keeps the alpha of p. f is not limited
// here, so the caller keeps it in 0 … 1.
Color mixed(Color p, Color q, double f) {
    return {p.red + (q.red - p.red) * f, p.green + (q.green - p.green) * f, p.blue + (q.blue - p.blue) * f, p.alpha};
}

struct DetailShade {
    const char* hex;
    double opacity;
};
// Taken in turn by fleck index, so 23 flecks use the shades 8, 8 and 7 times. The opacities are
// multiplied by the one the caller passes.
constexpr DetailShade detailShades[] = {{"#554A37", 0.2}, {"#9B8C58", 0.12}, {"#858B48", 0.18}};

} // namespace

// MARK: island outlines

double ForestWallpaperTextures::islandDepthFraction(double depthFraction) {
    // Tested before clamping, so an infinite depth gives 0 rather than 40 and a NaN does not reach
    // the geometry.
    if (!std::isfinite(depthFraction)) return 0;
    return std::clamp(depthFraction, 0.0, 40.0);
}

std::vector<ForestThemePoint> ForestWallpaperTextures::islandTopFacePoints(std::int64_t columns, std::int64_t rows) {
    GridCounts g(columns, rows);
    // A grid corner (c, r) lands at x = (c − r) / s + 0.5, y = (c + r) / (s + 1), the projection
    // expandTemplateTile uses too. Dividing y by s + 1 leaves one row's height for the sides: on a
    // 4 × 4 grid the bottom corner is at y 8/9. Unequal counts can push x outside 0 … 1; with 3 ×
    // 1 the right corner is at 1.25.
    return {{0.5, 0},
            {g.a / g.s + 0.5, g.a / (g.s + 1)},
            {(g.a - g.b) / g.s + 0.5, g.s / (g.s + 1)},
            {0.5 - g.b / g.s, g.b / (g.s + 1)}};
}

std::vector<ForestThemePoint> ForestWallpaperTextures::islandSilhouettePoints(std::int64_t columns, std::int64_t rows,
                                                                              double depthFraction) {
    GridCounts g(columns, rows);
    // One grid row is 1 / (s + 1) high, so on a 4 × 4 grid a depth of 1 lowers the bottom corner
    // from 8/9 to exactly 1.
    double k = islandDepthFraction(depthFraction) / (g.s + 1);
    auto top = islandTopFacePoints(columns, rows);
    const ForestThemePoint &right = top[1], &bottom = top[2], &left = top[3];
    // The points run in order around the outline. The two edges meeting at the top corner stay as
    // they are, since only the front sides have depth.
    return {top[0], right, {right.x, right.y + k}, {bottom.x, bottom.y + k}, {left.x, left.y + k}, left};
}

Path ForestWallpaperTextures::islandTopFacePath(std::int64_t columns, std::int64_t rows,
                                                const ForestWallpaperRendererMetrics& metrics) {
    return metrics.mapPath(islandTopFacePoints(columns, rows));
}

// MARK: tiles

std::vector<ForestThemeTile> ForestWallpaperTextures::expandTemplateTile(const std::vector<ForestThemeTile>& tiles,
                                                                         std::int64_t columns, std::int64_t rows,
                                                                         std::string_view layoutID) {
    if (tiles.size() != 1) return tiles;
    std::int64_t a = std::max<std::int64_t>(columns, 1), b = std::max<std::int64_t>(rows, 1);
    if (a == 1 && b == 1) return tiles;
    const ForestThemeTile& tmpl = tiles.front();

    ForestTerrainMap cells;
    std::set<ForestGridCoordinate> nearPath;
    // An unknown layout leaves both collections empty, so its details are not held back by water
    // or path.
    if (const ForestTerrainBlueprint* blueprint = ForestTerrainBlueprint::blueprint(layoutID)) {
        cells = blueprint->terrainCells(columns, rows);
        nearPath = blueprint->cellsNearPath(columns, rows, 1);
    }
    // A missing list and an empty one both become null, which keeps the modulo by the list's size
    // below from dividing by zero.
    const std::vector<std::string>* details =
        tmpl.detailAssetPaths && !tmpl.detailAssetPaths->empty() ? &*tmpl.detailAssetPaths : nullptr;

    std::vector<ForestThemeTile> expanded;
    expanded.reserve(std::size_t(a) * std::size_t(b));
    double span = double(a) + double(b);
    for (std::int64_t r = 0; r < b; ++r) {
        for (std::int64_t c = 0; c < a; ++c) {
            std::string asset = tmpl.assetPath;
            if (details) {
                // A scattered handful of cells (one in 13) shows a detail picture instead.
                std::uint64_t h = (std::uint64_t(c + 1) * 73856093u) ^ (std::uint64_t(r + 1) * 19349663u);
                // The remainder decides whether a cell is chosen and the quotient which picture it
                // gets. Using h itself for both would tie the picture to the test.
                if (h % 13 == 0) asset = (*details)[(h / 13) % details->size()];
            }
            auto cell = cells.find({c, r});
            // A cell without a terrain entry counts as land. Water cells are exempt from the path
            // rule that follows.
            bool water = cell != cells.end() && cell->second.isWater();
            // No detail on or beside the path, where it would show through the path's bands.
            if (!water && nearPath.count({c, r})) asset = tmpl.assetPath;

            ForestThemeTile tile;
            tile.id = tmpl.id + ":" + std::to_string(c) + ":" + std::to_string(r);
            tile.assetPath = std::move(asset);
            // The cell's northern grid corner in the projection of islandTopFacePoints. On a 2 × 2
            // grid cell (1, 0) gives x 0.75, y 0.2 and width 0.5; changing one formula alone would
            // pull the tiles off the outline.
            tile.x = (double(c) - double(r)) / span + 0.5;
            tile.y = (double(c) + double(r)) / (span + 1);
            tile.width = 2 / span;
            tile.opacity = tmpl.opacity;
            // Cells further south draw over those behind them.
            tile.zOffset = tmpl.zOffset + (double(c) + double(r)) * 0.001;
            expanded.push_back(std::move(tile));
        }
    }
    return expanded;
}

// MARK: paths

Path ForestWallpaperTextures::smoothClosedPath(const std::vector<Point>& points) {
    Path path;
    if (points.empty()) return path;
    std::size_t n = points.size();
    // Each point serves as a control point and each edge midpoint as a joint, where neighbouring
    // curves share a tangent, so no corner shows. The square (0,0) (2,0) (2,2) (0,2) starts at
    // (0,1) and bends past (0,0) to (1,0) without touching the corner.
    path.moveTo(midpoint(points[n - 1], points[0]));
    for (std::size_t i = 0; i + 1 < n; ++i) path.quadTo(points[i], midpoint(points[i], points[i + 1]));
    path.quadTo(points[n - 1], midpoint(points[n - 1], points[0]));
    path.close();
    return path;
}

Path ForestWallpaperTextures::pathRibbonPath(const std::vector<Point>& points, std::int64_t seed, double halfWidth) {
    std::size_t n = points.size();
    if (n < 2) return {};
    // Unsigned, so the seed products below wrap instead of overflowing, for negative seeds too.
    auto s = static_cast<std::uint64_t>(seed);
    auto u = [](std::uint64_t value) { return unitHash(value * 7919u + 104729u); };
    std::vector<Point> left, right;
    left.reserve(n);
    right.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The direction between both neighbours, or along the single segment at either end.
        Point tangent = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
        // The lower bound avoids dividing by zero when the neighbours coincide; the normal is then
        // zero and the band closes to the point itself.
        double l = std::max(length(tangent), 0.001);
        Point normal{-tangent.y / l, tangent.x / l};
        std::uint64_t k = i;
        // Shifts the band sideways by up to 0.12 half-widths. It is added on the left and
        // subtracted on the right, so it cancels in the total: with a half-width of 10 each side
        // is 7.2 to 11.8 before the shift and the band 14.4 to 23.6 wide.
        double offset = halfWidth * (u(s + 47 * k) - 0.5) * 0.24;
        double leftDistance = offset + halfWidth * (u(s + 61 * k + 7) * 0.46 + 0.72);
        double rightDistance = halfWidth * (u(s + 73 * k + 19) * 0.46 + 0.72) - offset;
        left.push_back(points[i] + normal * leftDistance);
        right.push_back(points[i] - normal * rightDistance);
    }
    // The right side is appended backwards so the outline goes out along one side and returns
    // along the other instead of crossing itself.
    left.insert(left.end(), right.rbegin(), right.rend());
    return smoothClosedPath(left);
}

void ForestWallpaperTextures::addPathDetails(platform::scene::Node& parent, const std::vector<Point>& points,
                                             double width, double opacity) {
    std::size_t n = points.size();
    if (n <= 1) return;
    for (std::uint64_t i = 0; i < 23; ++i) {
        // Position counted in segments, not in length, so short segments get denser flecks. With
        // three points the last fleck has p = 22.55 / 23.1 × 2 ≈ 1.95, which is segment 1 at t ≈
        // 0.95.
        double p = (double(i) + 0.55) / 23.1 * double(n - 1);
        std::size_t k = std::min(n - 2, static_cast<std::size_t>(p));
        double t = p - double(k);
        Point d = points[k + 1] - points[k];
        double l = std::max(length(d), 0.001);
        Point tangent = d * (1 / l);
        Point normal{-d.y / l, d.x / l};
        // At most 0.0375 of the width to either side of the line. Each hash call uses its own
        // factor and constant, so place, size and shape vary independently.
        Point centre = points[k] + d * t + normal * (width * (unitHash(768143 * i + 334380) - 0.5) * 0.075);
        // Half-sizes of the fleck: for a width of 100, 0.4 to 1.2 across the path and 0.8 to 2.8
        // along it.
        double across = width * (unitHash(245489 * i + 144324) * 0.008 + 0.004);
        double along = width * (unitHash(340517 * i + 239352) * 0.02 + 0.008);

        std::vector<Point> outline;
        for (std::uint64_t j = 0; j < 8; ++j) {
            double theta = double(j) * 0.125 * 2 * std::numbers::pi;
            // Each of the eight ellipse points is moved to 0.82 … 1.12 of its radius, which makes
            // the outline irregular.
            double g = unitHash(467221 * i + 207676 + 293003 * j) * 0.3 + 0.82;
            outline.push_back(centre + tangent * (along * std::cos(theta) * g) + normal * (across * std::sin(theta) * g));
        }
        const DetailShade& shade = detailShades[i % 3];
        auto fleck = ShapeNode::make(smoothClosedPath(outline));
        fleck->setFillColor(ForestWallpaperScene::color(shade.hex).withAlpha(opacity * shade.opacity));
        fleck->setStrokeColor(Color::clear());
        fleck->setLineWidth(0);
        // Small steps from 0.002 to 0.00222 give overlapping flecks a fixed drawing order.
        fleck->setZPosition(0.002 + double(i) * 0.00001);
        fleck->setName("modular-path-detail");
        parent.addChild(fleck);
    }
}

// MARK: colour and numbers

double ForestWallpaperTextures::relativeLuminance(Color color) {
    // The weights add up to 1, so black gives 0 and white 1. Alpha plays no part.
    return 0.2126 * linearised(color.red) + 0.7152 * linearised(color.green) + 0.0722 * linearised(color.blue);
}

double ForestWallpaperTextures::luminanceMatchedMix(Color from, Color to, double luminanceDelta) {
    double lp = relativeLuminance(from), lq = relativeLuminance(to);
    // Kept between both luminances so that some mix can reach it. A black start gives a target of
    // 0 for any finite delta, and the result is then practically 0.
    double target = std::clamp((1 + luminanceDelta) * lp, std::min(lp, lq), std::max(lp, lq));
    bool rises = lp <= lq;
    double lo = 0, hi = 1;
    // Halves the interval 32 times, leaving it 2^-32 wide, far finer than a colour channel needs.
    for (int step = 0; step < 32; ++step) {
        double f = (lo + hi) / 2;
        bool reached = relativeLuminance(mixed(from, to, clamp01(f))) >= target;
        // Where the mix darkens with f, reaching the target means having gone too little.
        if (reached == rises) hi = f;
        else lo = f;
    }
    return (lo + hi) / 2;
}

double ForestWallpaperTextures::unitHash(std::uint64_t seed) {
    // Mixes high bits into low ones before the modulo. The remainder runs from 0 to 10000, so both
    // 0 and 1 can occur; seed 0 gives exactly 0.
    std::uint64_t t = (seed ^ (seed >> 16)) * 0x7FEB352Du;
    return double((t ^ (t >> 15)) % 10001) / 10000;
}

} // namespace orvane
