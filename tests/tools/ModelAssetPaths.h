#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

// The image paths the forest model builds by rule. They are the seam between the model and the
// art: each list below says which model builder produces it, and is to be read from that
// builder once the model is on main.
std::vector<std::string> speciesStageImagePaths();        // TreeSpecies catalog + ancient oak, per stage
std::vector<std::string> decorationImagePaths();          // ForestEnvironmentCatalog::decorationAssetPath
std::vector<std::string> waterTileImagePaths();           // ForestWaterTileVariant::assetPath
std::vector<std::string> layoutImagePaths();              // each environment's pathAssetPath and landmark
std::vector<std::string> pondDecorationImagePaths();      // ForestTerrainBlueprint::pondDecorations
std::vector<std::string> defaultEnvironmentImagePaths();  // ForestThemeEnvironment::defaultEnvironment
std::map<std::string, std::string> halloweenSubstitutions();  // HalloweenDecorations::assetSubstitutions

// All of the above, keys and values of the substitutions included.
std::vector<std::string> modelAssetPaths();

} // namespace orvane::testing
