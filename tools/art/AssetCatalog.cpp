/*
 * Gathers the assets of each group into one list on first use and finds entries in it by exact
 * path. An image entry only stores its painter; painting, the size check and PNG encoding wait
 * until render is called.
 */
#include "art/AssetCatalog.h"

#include "art/AssetGroups.h"
#include "art/Canvas.h"

#include <stdexcept>
#include <unordered_map>

namespace orvane::art {

Asset imageAsset(std::string path, int width, int height, std::function<Canvas()> paint) {
    Asset asset{path, Asset::Kind::image, width, height, {}};
    asset.render = [path, width, height, paint = std::move(paint)] {
        Canvas canvas = paint();
        if (canvas.width() != width || canvas.height() != height)
            throw std::logic_error(path + " was painted at " + std::to_string(canvas.width()) + "×" +
                                   std::to_string(canvas.height()) + " instead of " + std::to_string(width) + "×" +
                                   std::to_string(height));
        return canvas.png();
    };
    return asset;
}

const std::vector<Asset>& assetCatalog() {
    // If building throws, the static stays uninitialised and the next call builds the list again.
    static const std::vector<Asset> catalog = [] {
        std::vector<Asset> all;
        addTreeAssets(all);
        addTerrainAssets(all);
        addDecorationAssets(all);
        addLandmarkAssets(all);
        addHalloweenAssets(all);
        addPetAssets(all);
        addBrandAssets(all);
        addSoundAssets(all);
        std::unordered_map<std::string, int> seen;
        // The count before the increment is 0 for a path's first entry and 1 for its second, which
        // throws.
        for (const Asset& a : all)
            if (seen[a.path]++ > 0) throw std::logic_error("two assets claim " + a.path);
        return all;
    }();
    return catalog;
}

// The pointer refers into the static catalog, which is const once built, so callers must not
// delete it.
const Asset* findAsset(const std::string& path) {
    for (const Asset& a : assetCatalog())
        if (a.path == path) return &a;
    return nullptr;
}

} // namespace orvane::art
