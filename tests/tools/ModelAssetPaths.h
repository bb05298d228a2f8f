#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

// The image paths the model names, read from the model's own builders.
std::vector<std::string> speciesStageImagePaths();        // every catalog species and the ancient oak, per stage
std::vector<std::string> waterTileImagePaths();           // every water tile variant
std::vector<std::string> pondDecorationImagePaths();      // the pond props of every clearing, on every grid size
std::vector<std::string> landmarkImagePaths();            // the landmark of every clearing
std::vector<std::string> builtInThemeImagePaths();        // the built-in theme's environment, edge, backdrop and tiles
std::vector<std::string> decorationImagePaths();          // the layout environments' decoration images
std::vector<std::string> layoutPathImagePaths();          // the layout environments' painted path images
std::map<std::string, std::string> halloweenSubstitutions(); // the Halloween asset substitution table

// All of the above, keys and values of the substitutions included.
std::vector<std::string> modelAssetPaths();

} // namespace orvane::testing
