/*
 * Declares the functions assetCatalog() calls in turn on one shared vector, so each must append
 * without disturbing earlier entries, and a path may occur only once across all groups.
 */
#pragma once

#include "art/Asset.h"

#include <vector>

// Each painter adds the assets it draws.
namespace orvane::art {

void addTreeAssets(std::vector<Asset>& out);
void addTerrainAssets(std::vector<Asset>& out);
void addDecorationAssets(std::vector<Asset>& out);
void addLandmarkAssets(std::vector<Asset>& out);
void addHalloweenAssets(std::vector<Asset>& out);
void addPetAssets(std::vector<Asset>& out);
void addBrandAssets(std::vector<Asset>& out);
void addSoundAssets(std::vector<Asset>& out);

} // namespace orvane::art
