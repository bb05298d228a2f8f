#pragma once

// The terrain of one clearing as a recipe in island fractions (a path polyline, a pond centre and
// size), and its rasterisation onto any grid from 12 × 12 to 40 × 40: a path routed through the
// grid near the polyline, its tile shapes and looks, the pond rectangle with its shore shapes and
// the props around the pond. Equal inputs always give equal terrain; every tie has a fixed rule.
//
// Every grid operation first clamps its column and row counts to 12 … 40.

#include "world/ForestThemePoint.h"
#include "world/terrain/ForestGridCoordinate.h"
#include "world/terrain/ForestPondDecoration.h"
#include "world/terrain/ForestTerrainCell.h"
#include "world/terrain/ForestTerrainDirection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

using ForestTerrainMap = std::map<ForestGridCoordinate, ForestTerrainCell>;

struct ForestTerrainBlueprint {
    std::string id;
    std::vector<ForestThemePoint> pathPoints;
    double pathWidthScale = 1.0;
    ForestThemePoint pondCenter;
    double pondWidthFraction = 0;  // of the column count
    double pondHeightFraction = 0; // of the row count

    bool operator==(const ForestTerrainBlueprint&) const = default;

    static constexpr std::int64_t minimumGridSize = 12;
    static constexpr std::int64_t maximumGridSize = 40;

    // One blueprint per clearing variant, in catalog order; built once, on first use.
    static const std::vector<ForestTerrainBlueprint>& all();
    // nullptr when no blueprint has that layout id.
    static const ForestTerrainBlueprint* blueprint(std::string_view layoutID);

    // Every path cell and every pond cell; where the two meet the pond wins.
    ForestTerrainMap terrainCells(std::int64_t columns, std::int64_t rows) const;
    // The routed path from its entry cell to its exit cell, each a 4-neighbour of the next; empty
    // when no route exists.
    std::vector<ForestGridCoordinate> pathCells(std::int64_t columns, std::int64_t rows) const;
    std::set<ForestGridCoordinate> pondCells(std::int64_t columns, std::int64_t rows) const;
    // Every grid cell within the square of `radius` cells around a path cell.
    std::set<ForestGridCoordinate> cellsNearPath(std::int64_t columns, std::int64_t rows, std::int64_t radius) const;
    // The seven pond props, in drawing order.
    std::vector<ForestPondDecoration> pondDecorations(std::int64_t columns, std::int64_t rows) const;

    // The cells of the path points on a columns × rows grid (counts taken as given).
    std::vector<ForestGridCoordinate> anchorCells(std::int64_t columns, std::int64_t rows) const;

    // Least-cost route from the first anchor to the last through the cells within one cell of the
    // anchor polyline, moving north, west or east only and never west again after going east.
    // It pays 1 per step, 5 per cell of distance from the polyline, 110 for a turn after a single
    // step, 10 for a turn after a longer run and 20 more per step of a run beyond four.
    static std::optional<std::vector<ForestGridCoordinate>>
    naturalRasterPath(const std::vector<ForestGridCoordinate>& anchors, std::int64_t columns, std::int64_t rows);
    // Cuts out every loop whose ends touch: the first pair i < k − 1 of 4-neighbours loses the cells
    // between them, and the scan starts again.
    static void removingShortcuts(std::vector<ForestGridCoordinate>& cells);
    // The grid borders the cell touches.
    static ForestTerrainDirections borderOpenings(std::int64_t column, std::int64_t row, std::int64_t columns,
                                                  std::int64_t rows);
    // The look of a path tile, by a hash of its cell and the grid size.
    static ForestPathAppearanceVariant pathAppearance(std::int64_t column, std::int64_t row, std::int64_t columns,
                                                      std::int64_t rows);
    static std::int64_t clampedGridSize(std::int64_t count);
};

} // namespace orvane
