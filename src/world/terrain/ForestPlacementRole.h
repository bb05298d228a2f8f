#pragma once

namespace orvane {

// What a placement test asks for. Trees are the most restricted, decorations the least: they may
// stand in the central clearing.
enum class ForestPlacementRole { tree, shrub, decoration };

} // namespace orvane
