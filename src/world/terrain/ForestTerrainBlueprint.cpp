/*
 * Turns a layout's path points and pond fractions into cells of a terrain grid. Grid sizes are
 * clamped first, so that path, pond and terrain of one request agree on the same grid. Path points
 * become anchor cells, naturalRasterPath joins them and removingShortcuts trims the result;
 * terrainCells then gives each cell a tile and lays the pond on top. Blueprints are built once
 * from the layout catalog and shared.
 */
#include "world/terrain/ForestTerrainBlueprint.h"

#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The nearest integer of `value` (halves away from zero) held within low … high; NaN gives low.
std::int64_t roundedWithin(double value, std::int64_t low, std::int64_t high) {
    double rounded = std::round(value);
    // The limits are tested before the cast, because converting a double that does not fit an
    // integer is undefined.
    if (std::isnan(rounded) || rounded <= static_cast<double>(low)) return low;
    if (rounded >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(rounded);
}

// ⌊value⌋ held within 0 … high; NaN gives 0.
std::int64_t floorWithin(double value, std::int64_t high) {
    double floored = std::floor(value);
    // Written as a negation so that NaN, which fails every ordering comparison, also gives 0.
    if (!(floored > 0)) return 0;
    if (floored >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(floored);
}

std::vector<ForestTerrainBlueprint> makeBlueprints() {
    std::vector<ForestTerrainBlueprint> blueprints;
    for (const auto& variant : ForestLayoutCatalog::clearingVariants()) {
        // The values are matched by position, so their order must follow the blueprint's own.
        blueprints.push_back({variant.id, variant.pathPoints, variant.pathWidthScale, variant.pondCenter,
                              variant.pondWidthFraction, variant.pondHeightFraction});
    }
    return blueprints;
}

struct PondProp {
    const char* suffix;
    const char* assetPath;
    double widthScale;
    bool castsShadow;
    bool anchorsToFootprint;
};

} // namespace

std::int64_t ForestTerrainBlueprint::clampedGridSize(std::int64_t count) {
    return std::clamp(count, minimumGridSize, maximumGridSize);
}

const std::vector<ForestTerrainBlueprint>& ForestTerrainBlueprint::all() {
    // Built on the first call and kept until the program ends, so pointers handed out by
    // blueprint() stay valid.
    static const std::vector<ForestTerrainBlueprint> blueprints = makeBlueprints();
    return blueprints;
}

const ForestTerrainBlueprint* ForestTerrainBlueprint::blueprint(std::string_view layoutID) {
    for (const auto& blueprint : all())
        if (blueprint.id == layoutID) return &blueprint;
    return nullptr;
}

std::vector<ForestGridCoordinate> ForestTerrainBlueprint::anchorCells(std::int64_t columns, std::int64_t rows) const {
    std::vector<ForestGridCoordinate> anchors;
    anchors.reserve(pathPoints.size());
    for (const auto& point : pathPoints) {
        anchors.push_back({floorWithin(point.x * static_cast<double>(columns), columns - 1),
                           floorWithin(point.y * static_cast<double>(rows), rows - 1)});
    }
    return anchors;
}

std::vector<ForestGridCoordinate> ForestTerrainBlueprint::pathCells(std::int64_t columns, std::int64_t rows) const {
    std::int64_t c = clampedGridSize(columns);
    std::int64_t r = clampedGridSize(rows);
    // Anchors and router get the same clamped sizes; anchors from another grid would put the
    // corridor in the wrong place.
    auto route = naturalRasterPath(anchorCells(c, r), c, r);
    if (!route) return {};
    removingShortcuts(*route);
    return *route;
}

std::set<ForestGridCoordinate> ForestTerrainBlueprint::pondCells(std::int64_t columns, std::int64_t rows) const {
    std::int64_t c = clampedGridSize(columns);
    std::int64_t r = clampedGridSize(rows);
    // At least 3 cells each way and at most the whole grid, which also keeps the upper bounds of
    // the clamps below from going negative.
    std::int64_t width = roundedWithin(pondWidthFraction * static_cast<double>(c), 3, c);
    std::int64_t height = roundedWithin(pondHeightFraction * static_cast<double>(r), 3, r);
    // The centre only matters up to the grid, so it is held well clear of overflow.
    std::int64_t centerColumn = roundedWithin(pondCenter.x * static_cast<double>(c), -1000, 1000);
    std::int64_t centerRow = roundedWithin(pondCenter.y * static_cast<double>(r), -1000, 1000);
    // The pond is shifted inward rather than cut off at an edge. With 20 columns and width 4,
    // centre 15 gives columns 13 to 16; centre 19 would start at 17 and is moved to 16.
    std::int64_t firstColumn = std::clamp(centerColumn - width / 2, std::int64_t{0}, c - width);
    std::int64_t firstRow = std::clamp(centerRow - height / 2, std::int64_t{0}, r - height);
    std::set<ForestGridCoordinate> cells;
    for (std::int64_t column = firstColumn; column < firstColumn + width; ++column)
        for (std::int64_t row = firstRow; row < firstRow + height; ++row) cells.insert({column, row});
    return cells;
}

// A cell in a grid corner gets two openings, and an inner cell gets none.
ForestTerrainDirections ForestTerrainBlueprint::borderOpenings(std::int64_t column, std::int64_t row,
                                                               std::int64_t columns, std::int64_t rows) {
    ForestTerrainDirections openings;
    if (row == 0) openings.insert(ForestTerrainDirection::north);
    if (column == columns - 1) openings.insert(ForestTerrainDirection::east);
    if (row == rows - 1) openings.insert(ForestTerrainDirection::south);
    if (column == 0) openings.insert(ForestTerrainDirection::west);
    return openings;
}

ForestPathAppearanceVariant ForestTerrainBlueprint::pathAppearance(std::int64_t column, std::int64_t row,
                                                                   std::int64_t columns, std::int64_t rows) {
    auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
    // Unsigned products wrap without undefined behaviour, so a given cell on a given grid size
    // keeps its look from one call to the next.
    std::uint64_t h = (u(column) * 73856093) ^ ((u(columns) * 83492791) ^ (u(rows) * 2971215)) ^ (u(row) * 19349663);
    std::int64_t m = static_cast<std::int64_t>(h) % 3;
    // A signed remainder can be negative: −2 becomes 1, which is look two. Without this the cast
    // could produce a value outside 1 to 3.
    if (m < 0) m += 3;
    return static_cast<ForestPathAppearanceVariant>(m + 1);
}

// The path is written first and the pond second, so a cell claimed by both ends up as water.
ForestTerrainMap ForestTerrainBlueprint::terrainCells(std::int64_t columns, std::int64_t rows) const {
    std::int64_t c = clampedGridSize(columns);
    std::int64_t r = clampedGridSize(rows);
    ForestTerrainMap map;

    auto path = pathCells(c, r);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto& cell = path[i];
        // Collects the sides through which the path leaves this cell, towards the cells before and
        // after it.
        ForestTerrainDirections directions;
        if (i > 0)
            if (auto d = directionOfStep(cell, path[i - 1])) directions.insert(*d);
        if (i + 1 < path.size())
            if (auto d = directionOfStep(cell, path[i + 1])) directions.insert(*d);
        // The ends also open to the grid's edge, so the path seems to run on beyond it. A last
        // cell on the south edge with a neighbour to the north becomes a straight tile; away from
        // an edge it becomes an end tile.
        if (i == 0 || i + 1 == path.size()) directions.merge(borderOpenings(cell.column, cell.row, c, r));
        // An end cell in a grid corner can open three ways, and no tile draws that; it stays grass
        // (or becomes pond) rather than getting a wrong shape.
        auto topology = matchingPathTileVariant(directions);
        if (!topology) continue;
        map[cell] = ForestTerrainCell::path({*topology, pathAppearance(cell.column, cell.row, c, r)});
    }

    auto pond = pondCells(c, r);
    if (!pond.empty()) {
        // The set is sorted by column and then row, so its first and last cells hold the extreme
        // columns. Rows need the loop.
        std::int64_t minColumn = pond.begin()->column, maxColumn = pond.rbegin()->column;
        std::int64_t minRow = pond.begin()->row, maxRow = minRow;
        for (const auto& cell : pond) {
            minRow = std::min(minRow, cell.row);
            maxRow = std::max(maxRow, cell.row);
        }
        for (const auto& cell : pond) {
            map[cell] = ForestTerrainCell::water(
                matchingWaterTileVariant(cell.column, cell.row, minColumn, maxColumn, minRow, maxRow));
        }
    }
    return map;
}

// Covers a square around each path cell, diagonals included: radius 1 around (5, 5) adds 3 × 3
// cells. A radius of 0 or less gives the path itself. The cells come from the route, so they
// include those that end up as pond.
std::set<ForestGridCoordinate> ForestTerrainBlueprint::cellsNearPath(std::int64_t columns, std::int64_t rows,
                                                                     std::int64_t radius) const {
    std::int64_t c = clampedGridSize(columns);
    std::int64_t r = clampedGridSize(rows);
    // Beyond the grid's own size a larger radius reaches no further cell.
    std::int64_t reach = std::clamp(radius, std::int64_t{0}, c + r);
    std::set<ForestGridCoordinate> cells;
    for (const auto& cell : pathCells(c, r)) {
        for (std::int64_t dc = -reach; dc <= reach; ++dc) {
            for (std::int64_t dr = -reach; dr <= reach; ++dr) {
                std::int64_t column = cell.column + dc, row = cell.row + dr;
                if (column >= 0 && column < c && row >= 0 && row < r) cells.insert({column, row});
            }
        }
    }
    return cells;
}

std::vector<ForestPondDecoration> ForestTerrainBlueprint::pondDecorations(std::int64_t columns,
                                                                          std::int64_t rows) const {
    std::int64_t c = clampedGridSize(columns);
    std::int64_t r = clampedGridSize(rows);
    auto pond = pondCells(c, r);
    if (pond.empty()) return {};
    double c0 = static_cast<double>(pond.begin()->column);
    double c1 = static_cast<double>(pond.rbegin()->column);
    double r0 = static_cast<double>(pond.begin()->row);
    double r1 = r0;
    for (const auto& cell : pond) r1 = std::max(r1, static_cast<double>(cell.row));
    // The distance between the first and last column indices, one less than the pond's width in
    // cells.
    double spanC = c1 - c0;
    double spanR = r1 - r0;

    // Entry i here belongs to entry i of cellPositions, so both lists must be reordered together.
    static const PondProp props[7] = {
        {"/pond/fallen-log", "assets/focus-forest-cozy-v2/landmarks/fallen-log.png", 0.028, true, true},
        {"/pond/stones-northeast", "assets/focus-forest-cozy-v2/environment/stones/stone-01.png", 0.019, true, true},
        {"/pond/stones-northwest", "assets/focus-forest-cozy-v2/environment/stones/stone-02.png", 0.016, true, true},
        {"/pond/reed-northwest", "assets/focus-forest-cozy-v2/environment/pond/reed-small-v1.png", 0.02, false, true},
        {"/pond/reed-southeast", "assets/focus-forest-cozy-v2/environment/pond/reed-small-v1.png", 0.014, false, true},
        {"/pond/lily-blossom", "assets/focus-forest-cozy-v2/environment/pond/lily-pads-blossom-v1.png", 0.022, false,
         false},
        {"/pond/reflection-glints", "assets/focus-forest-cozy-v2/environment/pond/reflection-glints-v1.png", 0.014,
         false, false},
    };
    // Positions are in cell units and follow the pond's bounds. For columns 13 to 16 the sixth
    // entry has x = 0.66 × 3 + 13 = 14.98, which on a grid of 20 becomes 0.749.
    const ForestThemePoint cellPositions[7] = {
        {c0 + 1.52, r1 + 0.05},
        {c1 - 0.12, r0 + 1.02},
        {c0 + 0.82, r0 + 1.12},
        {spanC * 0.03 + c0, spanR * 0.5 + r0},
        {spanC * 1.02 + c0, spanR * 0.72 + r0},
        {spanC * 0.66 + c0, spanR * 0.42 + r0},
        {spanC * 0.38 + c0, spanR * 0.82 + r0},
    };

    std::vector<ForestPondDecoration> decorations;
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& prop = props[i];
        // The layout id in front keeps prop ids of different layouts apart. Dividing by the grid
        // size turns cells into island fractions, held off the rim by 0.02, and depth priorities
        // run from 1 to 7 in list order.
        decorations.push_back({id + prop.suffix, prop.assetPath,
                               std::clamp(cellPositions[i].x / static_cast<double>(c), 0.02, 0.98),
                               std::clamp(cellPositions[i].y / static_cast<double>(r), 0.02, 0.98), prop.widthScale,
                               static_cast<std::int64_t>(i + 1), prop.castsShadow, prop.anchorsToFootprint});
    }
    return decorations;
}

} // namespace orvane
