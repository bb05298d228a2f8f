#pragma once

namespace orvane {

// The surface of one terrain grid cell.
enum class ForestPlacementSurfaceKind { growable, decorationOnly, path, water, clearing, landmark };

} // namespace orvane
