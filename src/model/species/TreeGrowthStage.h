#pragma once

namespace orvane {

// The stages a tree is drawn at, in growing order.
enum class TreeGrowthStage { sprout, sapling, mature };

} // namespace orvane
