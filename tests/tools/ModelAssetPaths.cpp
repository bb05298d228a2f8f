/*
 * Walks the model's species, terrain, layouts and themes and flattens the image paths they carry
 * into plain lists for the tests. The file-local helpers append to a caller's vector, the public
 * list functions start from an empty one, and modelAssetPaths joins those lists with both sides of
 * the Halloween table. Paths are neither checked against the disk nor made unique here, so a
 * caller has to expect repeats.
 */
#include "ModelAssetPaths.h"

#include "model/species/TreeSpecies.h"
#include "world/dressing/ForestEnvironmentCatalog.h"
#include "world/dressing/ForestThemeEnvironment.h"
#include "world/dressing/HalloweenDecorations.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestSlotGeneration.h"
#include "world/terrain/ForestTerrainBlueprint.h"
#include "world/terrain/ForestWaterTileVariant.h"
#include "world/theme/ForestTheme.h"

namespace orvane::testing {
namespace {

// Works on a copy of the catalog, then appends the oak and the built-in theme's species. A species
// found in two of these sources stays in twice, which only repeats its paths.
std::vector<TreeSpecies> everySpecies() {
    std::vector<TreeSpecies> all = TreeSpecies::catalog();
    all.push_back(TreeSpecies::ancientOak());
    for (const TreeSpecies& s : ForestTheme::builtIn().treeSpecies) all.push_back(s);
    return all;
}

// Appends to out and keeps what is there, so several environments can share one list. The edge and
// backdrop styles are optional and add nothing when absent; an edge style brings its own island
// shadow besides the environment's.
void addEnvironment(std::vector<std::string>& out, const ForestThemeEnvironment& e) {
    out.insert(out.end(), e.terrainAssetPaths.begin(), e.terrainAssetPaths.end());
    out.push_back(e.objectShadowAssetPath);
    out.push_back(e.islandShadowAssetPath);
    if (e.islandEdgeStyle) {
        out.push_back(e.islandEdgeStyle->soilMaterialAssetPath);
        out.push_back(e.islandEdgeStyle->grassLipAssetPath);
        out.push_back(e.islandEdgeStyle->islandShadowAssetPath);
    }
    if (e.backdropStyle) out.push_back(e.backdropStyle->canopyAssetPath);
}

void addTileLayers(std::vector<std::string>& out, const std::vector<ForestThemeTileLayer>& layers) {
    for (const auto& layer : layers)
        for (const auto& tile : layer.tiles) {
            out.push_back(tile.assetPath);
            // Detail images are optional per tile; the tile's own image is listed either way.
            if (tile.detailAssetPaths) out.insert(out.end(), tile.detailAssetPaths->begin(), tile.detailAssetPaths->end());
        }
}

} // namespace

std::vector<std::string> speciesStageImagePaths() {
    std::vector<std::string> out;
    for (const TreeSpecies& s : everySpecies())
        for (TreeGrowthStage stage : {TreeGrowthStage::sprout, TreeGrowthStage::sapling, TreeGrowthStage::mature})
            out.push_back(s.assetPathForStage(stage));
    return out;
}

std::vector<std::string> waterTileImagePaths() {
    std::vector<std::string> out;
    // The variants are written out by hand: the centre, four shores and four corners, nine paths
    // in all. A new variant has to be added here too, or the tests that use this list will not see
    // its image.
    for (auto v : {ForestWaterTileVariant::center, ForestWaterTileVariant::shoreNorth, ForestWaterTileVariant::shoreEast,
                   ForestWaterTileVariant::shoreSouth, ForestWaterTileVariant::shoreWest, ForestWaterTileVariant::cornerNorthWest,
                   ForestWaterTileVariant::cornerNorthEast, ForestWaterTileVariant::cornerSouthEast,
                   ForestWaterTileVariant::cornerSouthWest})
        out.push_back(assetPath(v));
    return out;
}

std::vector<std::string> pondDecorationImagePaths() {
    std::vector<std::string> out;
    // Each blueprint is asked for its props on three square grids: the smallest, 20 and the
    // largest. A prop placed on all three is listed three times.
    for (const auto& blueprint : ForestTerrainBlueprint::all())
        for (std::int64_t grid : {ForestTerrainBlueprint::minimumGridSize, std::int64_t{20}, ForestTerrainBlueprint::maximumGridSize})
            for (const auto& prop : blueprint.pondDecorations(grid, grid)) out.push_back(prop.assetPath);
    return out;
}

std::vector<std::string> landmarkImagePaths() {
    std::vector<std::string> out;
    for (const auto& variant : ForestLayoutCatalog::clearingVariants()) out.push_back(ForestSlotGeneration::landmark(variant.id).assetPath);
    return out;
}

std::vector<std::string> builtInThemeImagePaths() {
    std::vector<std::string> out;
    // The default environment is listed even when the theme brings its own, so the images of both
    // are covered.
    addEnvironment(out, ForestThemeEnvironment::defaultEnvironment());
    const ForestTheme& theme = ForestTheme::builtIn();
    if (theme.environment) addEnvironment(out, *theme.environment);
    addTileLayers(out, ForestTheme::defaultTerrainTileLayers());
    for (const auto& variant : theme.mapVariants) {
        addTileLayers(out, variant.tileLayers);
        for (const auto& sprite : variant.spriteLayers) out.push_back(sprite.assetPath);
    }
    return out;
}

std::vector<std::string> decorationImagePaths() {
    std::vector<std::string> out;
    for (const auto& environment : ForestEnvironmentCatalog::environments())
        for (const auto& slot : environment.decorationSlots) out.push_back(slot.assetPath);
    return out;
}

std::vector<std::string> layoutPathImagePaths() {
    std::vector<std::string> out;
    for (const auto& environment : ForestEnvironmentCatalog::environments()) out.push_back(environment.pathAssetPath);
    return out;
}

std::map<std::string, std::string> halloweenSubstitutions() { return HalloweenDecorations::assetSubstitutions(); }

std::vector<std::string> modelAssetPaths() {
    std::vector<std::string> all;
    // The braces copy the seven lists into a temporary array that lives until the loop ends. A new
    // list function counts towards the total only once it is named here.
    for (const auto& list : {speciesStageImagePaths(), waterTileImagePaths(), pondDecorationImagePaths(), landmarkImagePaths(),
                             builtInThemeImagePaths(), decorationImagePaths(), layoutPathImagePaths()})
        all.insert(all.end(), list.begin(), list.end());
    // Keys are added as well as values, so a key that a list above already gave, such as a tree's
    // stage image, appears again.
    for (const auto& [from, to] : halloweenSubstitutions()) {
        all.push_back(from);
        all.push_back(to);
    }
    return all;
}

} // namespace orvane::testing
