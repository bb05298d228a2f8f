#pragma once

// The four sides of a grid cell, in this order. North decreases the row, east increases the column.

#include "world/terrain/ForestGridCoordinate.h"

#include <optional>
#include <set>
#include <string_view>

namespace orvane {

enum class ForestTerrainDirection { north, east, south, west };

using ForestTerrainDirections = std::set<ForestTerrainDirection>;

std::string_view toString(ForestTerrainDirection direction);
std::optional<ForestTerrainDirection> forestTerrainDirectionFromString(std::string_view text);

// The neighbour one step away in `direction`.
ForestGridCoordinate stepped(ForestGridCoordinate from, ForestTerrainDirection direction);
// The direction of the step from `from` to `to`; none when they are not 4-neighbours.
std::optional<ForestTerrainDirection> directionOfStep(ForestGridCoordinate from, ForestGridCoordinate to);

} // namespace orvane
