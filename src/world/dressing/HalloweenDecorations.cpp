/*
 * Swaps forest images for Halloween ones and computes where a scarecrow, lantern posts and
 * scattered points go on a layout. For the landmarks, path and pond cells come from the terrain
 * blueprint, the landmark and decorations from the environment catalog; the scarecrow is placed
 * first, then pairs of spots beside the path are filtered against it and thinned to at most four
 * posts. Scatter points depend only on the grid and the pond. Positions are fractions of the
 * island, and nothing is random, so equal input gives equal output.
 */
#include "world/dressing/HalloweenDecorations.h"

#include "world/dressing/ForestEnvironmentCatalog.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestLayoutGeometry.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

namespace orvane {

namespace {

using Placement = HalloweenDecorations::LandmarkPlacement;
using Kind = HalloweenDecorations::LandmarkKind;

// Distances as fractions of the island, the same on every grid size.
constexpr double landmarkClearance = 0.12;
constexpr double scarecrowClearance = 0.1;
constexpr double scarecrowReach = 0.036;
constexpr double decorationClearance = 0.03;
// Measured in cells, so these shrink as the grid grows: on a 20 × 20 grid 1.3 cells is 0.065 of
// the island.
constexpr double pathClearanceCells = 1.3;
constexpr double sideOffsetCells = 0.3;

double distance(ForestThemePoint a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// Tests the square around the cell, diagonals included: reach 2 looks at 25 cells. Coordinates off
// the grid need no check, as they are simply not found in the set.
bool pondNear(const std::set<ForestGridCoordinate>& pond, ForestGridCoordinate cell, std::int64_t reach) {
    for (std::int64_t b = -reach; b <= reach; ++b)
        for (std::int64_t a = -reach; a <= reach; ++a)
            if (pond.contains({cell.column + a, cell.row + b})) return true;
    return false;
}

} // namespace

const std::map<std::string, std::string>& HalloweenDecorations::assetSubstitutions() {
    static const std::map<std::string, std::string> table = [] {
        const std::string environment = "assets/focus-forest-cozy-v2/environment/";
        const std::string props = "assets/focus-forest-cozy-v2/environment/halloween/props";
        std::map<std::string, std::string> t;
        std::vector<std::string> relative;
        // The counts follow the images the catalog cycles through; an image added there keeps its
        // ordinary look until it is counted here. The fixed "-0" suits single digits only.
        for (auto [folder, kind, count] : {std::tuple{"shrubs", "shrub", 4}, {"stones", "stone", 4}, {"mushrooms", "mushroom", 3}})
            for (int n = 1; n <= count; ++n)
                relative.push_back(std::string(folder) + "/" + kind + "-0" + std::to_string(n) + ".png");
        for (const char* r : {"pond/lily-pads-blossom-v1.png", "pond/reed-small-v1.png", "pond/reflection-glints-v1.png"})
            relative.push_back(r);
        // Drops the folder and prefixes the file name: shrubs/shrub-01.png becomes
        // halloween-shrub-01.png in the props folder.
        for (const auto& r : relative) t[environment + r] = props + "/halloween-" + r.substr(r.rfind('/') + 1);

        t["assets/focus-forest-cozy-v2/landmarks/water-well.png"] = props + "/halloween-water-well.png";

        for (auto [kind, folder] : {std::pair{"flower", "flowers"}, {"grass", "grass"}})
            for (int n = 1; n <= 4; ++n) {
                std::string file = std::string(kind) + "-0" + std::to_string(n) + ".png";
                t[environment + folder + "/" + file] = props + "/halloween-" + file;
            }

        // Eight species in three stages, 24 entries. The new name loses both the species folder
        // and "_v2": oak/oak_sprout_v2.png becomes halloween-oak_sprout.png.
        for (const char* s : {"oak", "ancient-oak", "birch", "blossom", "ginkgo", "ume", "momiji", "sugi"})
            for (const char* g : {"sprout", "sapling", "mature"})
                t[std::string("assets/focus-forest-cozy-v2/trees/") + s + "/" + s + "_" + g + "_v2.png"] =
                    std::string("assets/focus-forest-cozy-v2/environment/halloween/trees/halloween-") + s + "_" + g + ".png";
        return t;
    }();
    return table;
}

// Needs an exact match and returns other paths unchanged. No replacement is itself a key, so
// applying it twice does no harm.
std::string HalloweenDecorations::substitutedAssetPath(const std::string& assetPath) {
    const auto& table = assetSubstitutions();
    auto entry = table.find(assetPath);
    return entry == table.end() ? assetPath : entry->second;
}

// Tries a lattice of 101 × 101 points and keeps the qualifying one nearest the mean of the
// clearing's corners. Empty when the layout is unknown, has no clearing, or no point qualifies.
std::optional<ForestThemePoint>
HalloweenDecorations::scarecrowPoint(std::string_view layoutID, const std::vector<ForestThemePoint>& pathPoints,
                                     const std::vector<ForestDecorationSlot>& decorationSlots, double landmarkX,
                                     double landmarkY, double cellSize) {
    const auto* layout = ForestLayoutCatalog::layout(layoutID);
    if (!layout) return std::nullopt;
    auto clearing = std::find_if(layout->reservedAreas.begin(), layout->reservedAreas.end(),
                                 [](const ForestReservedArea& a) { return a.kind == ForestReservedArea::Kind::clearing; });
    // An empty polygon must stop here, since the mean below divides by its size.
    if (clearing == layout->reservedAreas.end() || clearing->points.empty()) return std::nullopt;
    const auto& polygon = clearing->points;

    double sumX = 0, sumY = 0;
    for (const auto& p : polygon) {
        sumX += p.x;
        sumY += p.y;
    }
    double mx = sumX / static_cast<double>(polygon.size());
    double my = sumY / static_cast<double>(polygon.size());

    auto qualifies = [&](double x, double y) {
        // The centre and four points 0.036 away must lie inside, which keeps the figure off the
        // clearing's border.
        for (auto [px, py] : std::array<std::pair<double, double>, 5>{
                 {{x, y}, {x + scarecrowReach, y}, {x - scarecrowReach, y}, {x, y + scarecrowReach}, {x, y - scarecrowReach}}})
            if (!forestPolygonContains(polygon, px, py)) return false;
        if (std::hypot(x - landmarkX, y - landmarkY) < landmarkClearance) return false;
        for (const auto& p : pathPoints)
            if (distance(p, x, y) < pathClearanceCells * cellSize) return false;
        // Takes all slots given, whatever their reveal count, so a decoration appearing later does
        // not land on the scarecrow.
        for (const auto& s : decorationSlots)
            if (std::hypot(s.x - x, s.y - y) < decorationClearance) return false;
        return true;
    };

    std::optional<ForestThemePoint> best;
    double bestDistance = 0;
    for (int i = 0; i <= 100; ++i) {
        double y = static_cast<double>(i) / 100;
        for (int j = 0; j <= 100; ++j) {
            double x = static_cast<double>(j) / 100;
            if (!qualifies(x, y)) continue;
            double d = std::hypot(x - mx, y - my);
            // Strictly nearer wins, so a tie keeps the point found first: smaller y, then smaller
            // x.
            if (!best || d < bestDistance) {
                best = ForestThemePoint{x, y};
                bestDistance = d;
            }
        }
    }
    return best;
}

std::vector<Placement>
HalloweenDecorations::lanternPosts(const std::vector<std::pair<ForestThemePoint, ForestThemePoint>>& candidateSides) {
    std::vector<Placement> posts;
    // Without this, size() - 1 would wrap round to a huge number.
    if (candidateSides.empty()) return posts;
    auto last = static_cast<double>(candidateSides.size() - 1);
    std::set<std::size_t> used;
    const std::array fractions{0.08, 0.36, 0.64, 0.92};
    for (std::size_t t = 0; t < fractions.size(); ++t) {
        // With 20 candidates, last is 19 and the picks are 2, 7, 12 and 17.
        auto j = static_cast<std::size_t>(std::round(fractions[t] * last));
        // Short lists round to the same index. Sides follow t, not the posts placed: two
        // candidates give 0, 0, 1, 1, so both posts stand on side a.
        if (!used.insert(j).second) continue;
        const auto& [a, b] = candidateSides[j];
        posts.push_back({Kind::lanternPost, t % 2 == 0 ? a : b});
    }
    return posts;
}

std::vector<Placement> HalloweenDecorations::landmarkPlacements(std::string_view layoutID, std::int64_t columns,
                                                                std::int64_t rows) {
    const auto* blueprint = ForestTerrainBlueprint::blueprint(layoutID);
    if (!blueprint) return {};
    std::int64_t c = ForestTerrainBlueprint::clampedGridSize(columns);
    std::int64_t r = ForestTerrainBlueprint::clampedGridSize(rows);
    double cd = static_cast<double>(c), rd = static_cast<double>(r);
    auto path = blueprint->pathCells(c, r);
    std::size_t n = path.size();
    // Also keeps n - 1 below from being zero or wrapping.
    if (n <= 2) return {};
    auto pond = blueprint->pondCells(c, r);
    const auto& environment = ForestEnvironmentCatalog::environment(layoutID);
    double lx = environment.landmark.x, ly = environment.landmark.y;

    auto centre = [&](const ForestGridCoordinate& cell) {
        return ForestThemePoint{(static_cast<double>(cell.column) + 0.5) / cd, (static_cast<double>(cell.row) + 0.5) / rd};
    };
    std::vector<ForestThemePoint> centres;
    for (const auto& cell : path) centres.push_back(centre(cell));

    std::vector<Placement> placements;
    // Uses the longer cell edge for the path clearance: 1/20 on a 20 × 40 grid.
    auto scarecrow = scarecrowPoint(layoutID, centres, environment.decorationSlots, lx, ly, 1 / std::min(cd, rd));
    if (scarecrow) placements.push_back({Kind::scarecrow, *scarecrow});

    std::vector<std::pair<ForestThemePoint, ForestThemePoint>> candidates;
    for (std::size_t k = 0; k < n; ++k) {
        double along = static_cast<double>(k) / static_cast<double>(n - 1);
        // Leaves out both path ends: with 21 cells, k = 2 to 18 remain.
        if (along < 0.08 || along > 0.92) continue;
        if (pondNear(pond, path[k], 2)) continue;
        const auto& prev = path[k == 0 ? 0 : k - 1];
        const auto& next = path[std::min(k + 1, n - 1)];
        auto dx = static_cast<double>(next.column - prev.column);
        auto dy = static_cast<double>(next.row - prev.row);
        // The floor avoids dividing by zero if both neighbours are the same cell.
        double len = std::max(std::hypot(dx, dy), 0.0001);
        // A quarter turn of the path direction, scaled per axis. Where the path runs along a row
        // on 20 rows, u is 0 and w is 0.015, so a and b lie that far either side in y.
        double u = ((dy / len) * sideOffsetCells) / cd;
        double w = ((dx / len) * sideOffsetCells) / rd;
        auto [cx, cy] = centres[k];
        ForestThemePoint a{cx - u, cy + w}, b{cx + u, cy - w};
        // Both sides must be clear, because lanternPosts chooses one later without testing it
        // again.
        if (distance(a, lx, ly) < landmarkClearance || distance(b, lx, ly) < landmarkClearance) continue;
        if (scarecrow && (distance(a, scarecrow->x, scarecrow->y) < scarecrowClearance ||
                          distance(b, scarecrow->x, scarecrow->y) < scarecrowClearance))
            continue;
        candidates.emplace_back(a, b);
    }
    auto posts = lanternPosts(candidates);
    placements.insert(placements.end(), posts.begin(), posts.end());
    return placements;
}

std::vector<ForestThemePoint> HalloweenDecorations::scatterPoints(std::string_view layoutID, std::int64_t columns,
                                                                  std::int64_t rows) {
    const auto* blueprint = ForestTerrainBlueprint::blueprint(layoutID);
    if (!blueprint) return {};
    std::int64_t c = ForestTerrainBlueprint::clampedGridSize(columns);
    std::int64_t r = ForestTerrainBlueprint::clampedGridSize(rows);
    auto pond = blueprint->pondCells(c, r);
    std::vector<ForestThemePoint> points;
    // The outermost ring of cells stays empty.
    for (std::int64_t i = 1; i <= r - 2; ++i) {
        for (std::int64_t j = 1; j <= c - 2; ++j) {
            std::uint64_t h = (static_cast<std::uint64_t>(i) * 19349663ULL) ^ (static_cast<std::uint64_t>(j) * 73856093ULL);
            // Keeps roughly one cell in seven, and none that touches the pond, even at a corner.
            if (h % 7 != 0 || pondNear(pond, {j, i}, 1)) continue;
            // Other bits of the hash shift the point by at most 0.225 of a cell from the centre,
            // so it stays inside its own cell.
            double x = ((static_cast<double>(j) + 0.5) + (static_cast<double>((h >> 8) % 101) / 100 - 0.5) * 0.45) /
                       static_cast<double>(c);
            double y = ((static_cast<double>(i) + 0.5) + (static_cast<double>((h >> 16) % 101) / 100 - 0.5) * 0.45) /
                       static_cast<double>(r);
            points.push_back({x, y});
        }
    }
    return points;
}

} // namespace orvane
