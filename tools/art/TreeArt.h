#pragma once

#include "art/TreePainter.h"

#include <string>
#include <vector>

namespace orvane::art {

enum class GrowthStage { sprout, sapling, mature };

// Every species the program can plant, in catalog order, then the ancient oak.
const std::vector<std::string>& treeSpeciesIDs();
const char* stageName(GrowthStage stage);

// The picture size of a species at a stage (every stage shares one pixel scale: 512 = the tree's width).
int treePictureHeight(const std::string& species, GrowthStage stage);

TreeDesign treeDesign(const std::string& species, GrowthStage stage, bool halloween, uint64_t seed);

} // namespace orvane::art
