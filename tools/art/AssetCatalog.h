#pragma once

#include "art/Asset.h"

#include <string>
#include <vector>

namespace orvane::art {

// Every image, sound and manifest the program names, built once.
const std::vector<Asset>& assetCatalog();
// The catalog entry for a path, or nullptr.
const Asset* findAsset(const std::string& path);

} // namespace orvane::art
