/*
 * Decides where trees, shrubs and decorations may stand on one island, and fits spawn points into
 * the free places. forLayout gathers the terrain cells and areas, and canPlace tests a position
 * against them in turn. surfaceKind applies the same data to the centre of a grid cell.
 * fittedSpawnPoints keeps a point that passes the tree test and is not crowded, and otherwise
 * moves it to the nearest free point of a jittered grid that depends on the layout id alone for
 * its seed.
 */
#include "world/terrain/ForestPlacementMap.h"

#include "platform/foundation/Text.h"
#include "world/layout/ForestLayoutGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

using std::numbers::pi;
constexpr double landmarkClearance = 0.075;
constexpr double treeMargin = 0.02;
// The radius used both for testing a spawn point and for filtering the sample points it may move
// to, so a sample needs no second terrain test.
constexpr double fittingRadius = 0.018;
// Compared with dx² + dy², which avoids a root; it corresponds to a distance of about 0.0255.
constexpr double crowdedSquaredDistance = 0.00065;
constexpr std::int64_t groveSlotCount = 200;
constexpr int sampleGridSize = 36;
constexpr int footprintCorners = 12;

bool within(double value, double low, double high) { return low <= value && value <= high; }

// cos and sin of ((k ÷ 12) × π) × 2, the directions of the footprint's circle.
const std::array<ForestThemePoint, footprintCorners>& footprintDirections() {
    static const auto directions = [] {
        std::array<ForestThemePoint, footprintCorners> table{};
        for (int k = 0; k < footprintCorners; ++k) {
            double a = (static_cast<double>(k) / footprintCorners) * pi * 2;
            table[k] = {std::cos(a), std::sin(a)};
        }
        return table;
    }();
    return directions;
}

// Each sample point is moved by at most 0.35 of a grid step, from a hash of its index.
double sampleJitter(std::uint64_t v) {
    // The arithmetic is unsigned, so overflow wraps and the same index gives the same jitter. r
    // runs from 0 to 10000: 0 gives −0.35, 5000 gives 0 and 10000 gives 0.35.
    std::uint64_t v1 = (v ^ (v >> 16)) * 2146121005ULL;
    std::uint64_t v2 = v1 ^ (v1 >> 15);
    std::uint64_t r = v2 % 10001;
    return (static_cast<double>(r) / 10000 - 0.5) * 0.7;
}

bool isCrowded(ForestThemePoint p, const std::vector<ForestThemePoint>& accepted) {
    for (const auto& a : accepted) {
        double dx = p.x - a.x;
        double dy = p.y - a.y;
        // Strictly less, so two points exactly at the limit may both stay.
        if (dx * dx + dy * dy < crowdedSquaredDistance) return true;
    }
    return false;
}

} // namespace

std::vector<ForestThemePoint> footprintSamplePoints(double x, double y, double radius) {
    std::vector<ForestThemePoint> points{{x, y}};
    if (radius > 0) {
        for (const auto& d : footprintDirections()) points.push_back({x + radius * d.x, y + radius * d.y});
    }
    return points;
}

std::int64_t layoutIDHash(std::string_view layoutID) {
    std::uint64_t h = 0;
    // For "ab" this gives 97 × 31 + 98 = 3105. Sample positions derive from this value, so
    // changing the formula would move fitted trees.
    for (char32_t s : platform::text::toUTF32(layoutID)) h = h * 31 + s;
    return static_cast<std::int64_t>(h);
}

ForestPlacementMap ForestPlacementMap::forLayout(std::string layoutID, std::int64_t columns, std::int64_t rows,
                                                 std::vector<ForestReservedArea> reservedAreas,
                                                 std::vector<ForestGrowableArea> growableAreas,
                                                 std::optional<ForestLandmarkSlot> landmark) {
    ForestPlacementMap map;
    map.columns = ForestTerrainBlueprint::clampedGridSize(columns);
    map.rows = ForestTerrainBlueprint::clampedGridSize(rows);
    // The lookup must come before layoutID is moved from below. Without a blueprint the terrain
    // stays empty and blocks nothing.
    if (const auto* blueprint = ForestTerrainBlueprint::blueprint(layoutID))
        map.terrainCells = blueprint->terrainCells(map.columns, map.rows);
    map.layoutID = std::move(layoutID);
    map.reservedAreas = std::move(reservedAreas);
    map.growableAreas = std::move(growableAreas);
    map.landmark = std::move(landmark);
    return map;
}

bool ForestPlacementMap::touchesTerrain(double x, double y, double radius) const {
    double c = static_cast<double>(columns);
    double r = static_cast<double>(rows);
    auto touches = [&](const ForestGridCoordinate& cell, const ForestTerrainCell& terrain) {
        if (!terrain.isPath() && !terrain.isWater()) return false;
        double column = static_cast<double>(cell.column);
        double row = static_cast<double>(cell.row);
        // The point is clamped into the cell's rectangle, which yields the nearest point of the
        // cell. With 20 columns, cell 5 spans 0.25 to 0.30: x = 0.33 gives dx = 0.03, and x = 0.27
        // gives 0.
        double dx = x - std::min(std::max(x, column / c), (column + 1) / c);
        double dy = y - std::min(std::max(y, row / r), (row + 1) / r);
        // hypot is never below either leg, so a leg beyond the radius settles it without the root.
        if (std::abs(dx) > radius || std::abs(dy) > radius) return false;
        return std::hypot(dx, dy) <= radius;
    };

    // Only cells whose square can come within the radius need a look: those in the window around
    // the point, widened by a cell on each side against rounding. The window is used only where
    // it is smaller than the map and its bounds are plainly representable.
    constexpr double reach = 1.0e6;
    double low = (x - radius) * c, high = (x + radius) * c, top = (y - radius) * r, bottom = (y + radius) * r;
    // NaN or huge positions fail these comparisons and take the full scan, so the casts below
    // receive values that fit an integer.
    if (columns > 0 && rows > 0 && radius >= 0 && std::abs(low) < reach && std::abs(high) < reach &&
        std::abs(top) < reach && std::abs(bottom) < reach) {
        // A cell ending exactly at the low edge still touches, which accounts for one of the two
        // columns; the other is spare. With 20 columns, x = 0.5 and radius 0.018, the edges are
        // 9.64 and 10.36, so columns 7 to 11 are looked up.
        auto firstColumn = static_cast<std::int64_t>(std::floor(low)) - 2;
        auto lastColumn = static_cast<std::int64_t>(std::floor(high)) + 1;
        auto firstRow = static_cast<std::int64_t>(std::floor(top)) - 2;
        auto lastRow = static_cast<std::int64_t>(std::floor(bottom)) + 1;
        if (static_cast<std::uint64_t>((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1)) <
            terrainCells.size()) {
            for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
                for (std::int64_t row = firstRow; row <= lastRow; ++row) {
                    auto cell = terrainCells.find({column, row});
                    if (cell != terrainCells.end() && touches(cell->first, cell->second)) return true;
                }
            }
            return false;
        }
    }
    for (const auto& [cell, terrain] : terrainCells)
        if (touches(cell, terrain)) return true;
    return false;
}

// Cheap bounds tests come first and the polygon tests last. A grove has to contain just the centre
// of a tree, while terrain, landmark and reserved areas are tested against its whole radius or
// footprint.
bool ForestPlacementMap::canPlace(ForestPlacementRole role, double x, double y, double radius) const {
    if (!within(x, 0, 1) || !within(y, 0, 1)) return false;
    if (role == ForestPlacementRole::tree) {
        if (!within(x, treeMargin, 1 - treeMargin) || !within(y, treeMargin, 1 - treeMargin)) return false;
        // An empty list of groves means no grove limit, not that trees are banned everywhere.
        if (!growableAreas.empty() &&
            std::none_of(growableAreas.begin(), growableAreas.end(),
                         [&](const ForestGrowableArea& grove) { return grove.contains(x, y); }))
            return false;
    }
    if (touchesTerrain(x, y, radius)) return false;
    // A footprint radius of 0.018 needs a distance above 0.018 + 0.075 = 0.093. Written as a
    // negated "greater", the test also rejects a NaN distance.
    if (landmark && !(std::hypot(x - landmark->x, y - landmark->y) > radius + landmarkClearance)) return false;
    auto footprint = footprintSamplePoints(x, y, radius);
    for (const auto& area : reservedAreas) {
        // Just the clearing is waived for decorations; reserved path and water areas still block
        // them.
        if (role == ForestPlacementRole::decoration && area.kind == ForestReservedArea::Kind::clearing) continue;
        if (forestPolygonContainsAny(area.points, footprint)) return false;
    }
    return true;
}

// The order of the tests sets the precedence where surfaces overlap: drawn terrain, landmark, then
// reserved path, water and clearing. What remains is growable if a tree of radius 0 could stand at
// the cell's centre.
ForestPlacementSurfaceKind ForestPlacementMap::surfaceKind(std::int64_t column, std::int64_t row) const {
    if (auto cell = terrainCells.find({column, row}); cell != terrainCells.end()) {
        if (cell->second.isPath()) return ForestPlacementSurfaceKind::path;
        if (cell->second.isWater()) return ForestPlacementSurfaceKind::water;
    }
    // The centre of the cell as a fraction of the island: column 5 of 20 gives 5.5 ÷ 20 = 0.275.
    // Both counts must be above zero.
    double x = (static_cast<double>(column) + 0.5) / static_cast<double>(columns);
    double y = (static_cast<double>(row) + 0.5) / static_cast<double>(rows);
    if (landmark && std::hypot(x - landmark->x, y - landmark->y) <= landmarkClearance)
        return ForestPlacementSurfaceKind::landmark;
    using Kind = ForestReservedArea::Kind;
    auto inAreaOf = [&](Kind kind) {
        return std::any_of(reservedAreas.begin(), reservedAreas.end(),
                           [&](const ForestReservedArea& area) { return area.kind == kind && area.contains(x, y); });
    };
    if (inAreaOf(Kind::path)) return ForestPlacementSurfaceKind::path;
    if (inAreaOf(Kind::water)) return ForestPlacementSurfaceKind::water;
    if (inAreaOf(Kind::clearing)) return ForestPlacementSurfaceKind::clearing;
    return canPlace(ForestPlacementRole::tree, x, y, 0) ? ForestPlacementSurfaceKind::growable
                                                        : ForestPlacementSurfaceKind::decorationOnly;
}

std::vector<ForestThemePoint> ForestPlacementMap::freeSamplePoints() const {
    auto h = static_cast<std::uint64_t>(layoutIDHash(layoutID));
    std::vector<ForestThemePoint> points;
    for (std::uint64_t i = 0; i < sampleGridSize; ++i) {
        for (std::uint64_t j = 0; j < sampleGridSize; ++j) {
            // The two seeds differ by a constant so that x and y are jittered separately. The
            // products wrap in 64 bits.
            std::uint64_t a = i * 570168 + j * 15838 + h * 104729;
            std::uint64_t b = a + 7919;
            // Jitter of at most 0.35 around the middle keeps each sample inside its own grid
            // square: for j = 0, x lies between 0.15 ÷ 36 and 0.85 ÷ 36.
            double x = ((static_cast<double>(j) + 0.5) + sampleJitter(a)) / sampleGridSize;
            double y = ((static_cast<double>(i) + 0.5) + sampleJitter(b)) / sampleGridSize;
            if (canPlace(ForestPlacementRole::tree, x, y, fittingRadius)) points.push_back({x, y});
        }
    }
    return points;
}

std::vector<ForestSpawnPoint> ForestPlacementMap::fittedSpawnPoints(const std::vector<ForestSpawnPoint>& points,
                                                                    std::optional<std::int64_t> limit) const {
    std::size_t n = points.size();
    // A negative limit counts as 0 and gives an empty result.
    if (limit) n = std::min(n, static_cast<std::size_t>(std::max<std::int64_t>(*limit, 0)));

    std::vector<ForestThemePoint> accepted;
    std::vector<ForestSpawnPoint> result;
    std::optional<std::vector<ForestThemePoint>> samples;
    for (std::size_t i = 0; i < n; ++i) {
        ForestSpawnPoint point = points[i];
        // The priority test comes first, so slots above 200 skip both the placement and the
        // crowding test.
        bool keep = (point.priority && *point.priority > groveSlotCount) ||
                    (canPlace(ForestPlacementRole::tree, point.x, point.y, fittingRadius) &&
                     !isCrowded({point.x, point.y}, accepted));
        if (!keep) {
            // Computed at most once per call, and not at all if no point has to move. The list
            // does not shrink as samples are used; the crowding test rules out those already
            // taken.
            if (!samples) samples = freeSamplePoints();
            const ForestThemePoint* nearest = nullptr;
            double nearestDistance = 0;
            for (const auto& s : *samples) {
                double dx = s.x - point.x;
                double dy = s.y - point.y;
                double distance = dx * dx + dy * dy;
                // Equal distances go to the smaller y, then the smaller x, so the choice does not
                // hang on the order of the samples.
                bool nearer = !nearest || distance < nearestDistance ||
                              (distance == nearestDistance &&
                               (s.y < nearest->y || (s.y == nearest->y && s.x < nearest->x)));
                // Crowded samples are out; asking only of those that would win saves most checks.
                if (nearer && !isCrowded(s, accepted)) {
                    nearest = &s;
                    nearestDistance = distance;
                }
            }
            if (!nearest) break; // the island is full: the rest stay out
            point.x = nearest->x;
            point.y = nearest->y;
        }
        // Points kept for their high slot number are recorded too, so later points must keep clear
        // of them. Order matters: earlier points claim their places first.
        accepted.push_back({point.x, point.y});
        result.push_back(std::move(point));
    }
    return result;
}

} // namespace orvane
