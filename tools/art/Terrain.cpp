/*
 * Registers the ground pictures: grass and water tiles, the pond, the painted paths, the shadows
 * and island layers, and the forest backdrop. Every entry pairs an output path and a size with a
 * callback that paints the picture, so this code decides names, sizes and seeds while the painters
 * do the drawing. Callbacks hold their own copies of the loop values they need.
 */
#include "art/AssetGroups.h"
#include "art/IslandArt.h"
#include "art/Random.h"
#include "art/TileArt.h"

#include <cstdio>

namespace orvane::art {
namespace {

const std::string root = "assets/focus-forest-cozy-v2/";

struct Clearing {
    const char* id;
    std::vector<Point> path;
    double widthScale;
};

// The four clearings' winding paths, in island fractions, for the painted path images.
const std::vector<Clearing>& clearings() {
    // The list holds two mirrored pairs: `winding-path` is `woodland-clearing` with each x
    // replaced by 1 - x (0.47 becomes 0.53), and `forest-edge` mirrors `twin-groves` likewise.
    // Edit both of a pair to keep the symmetry.
    static const std::vector<Clearing> list = {
        {"woodland-clearing", {{0.5, 1.0}, {0.47, 0.82}, {0.54, 0.69}, {0.56, 0.56}, {0.7, 0.44}, {0.82, 0.3}, {0.93, 0.16}, {1.0, 0.1}}, 1.0},
        {"winding-path", {{0.5, 1.0}, {0.53, 0.82}, {0.46, 0.69}, {0.44, 0.56}, {0.3, 0.44}, {0.18, 0.3}, {0.07, 0.16}, {0.0, 0.1}}, 0.92},
        {"twin-groves", {{0.43, 1.0}, {0.45, 0.83}, {0.51, 0.7}, {0.54, 0.57}, {0.66, 0.45}, {0.79, 0.31}, {0.91, 0.17}, {1.0, 0.12}}, 0.82},
        {"forest-edge", {{0.57, 1.0}, {0.55, 0.83}, {0.49, 0.7}, {0.46, 0.57}, {0.34, 0.45}, {0.21, 0.31}, {0.09, 0.17}, {0.0, 0.12}}, 1.16},
    };
    return list;
}

} // namespace

void addTerrainAssets(std::vector<Asset>& out) {
    for (int n = 1; n <= 6; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "terrain/grass-moss-b-%02d.png", n);
        out.push_back(imageAsset(root + name, tileSize, tileSize, [n] { return paintGrassTile(n); }));
    }
    for (const char* variant : {"center", "shore-north", "shore-east", "shore-south", "shore-west", "corner-north-west",
                                "corner-north-east", "corner-south-east", "corner-south-west"}) {
        // The name is both part of the file name and the painter's instruction: paintWaterTile
        // searches it for the four compass words.
        std::string v = variant;
        out.push_back(imageAsset(root + "terrain/modular/water-moss-b-" + v + ".png", tileSize, tileSize,
                                 [v] { return paintWaterTile(v); }));
    }
    // The size stands twice, for the asset and for the painter; change both together.
    out.push_back(imageAsset(root + "terrain/modular/cozy-pond-integrated-v4.png", 768, 576, [] { return paintPond(768, 576); }));
    for (const Clearing& c : clearings()) {
        // The path's seed comes from its id, so renaming a clearing also changes how its path is
        // painted.
        Clearing copy = c;
        out.push_back(imageAsset(root + "paths/" + c.id + ".png", 1024, 525, [copy] {
            return paintPathOverlay(1024, 525, copy.path, copy.widthScale, seedFor(copy.id));
        }));
    }
    out.push_back(imageAsset(root + "shadows/object-shadow.png", 256, 112, [] { return paintObjectShadow(256, 112); }));
    out.push_back(imageAsset(root + "shadows/island-shadow.png", 1024, 560, [] { return paintIslandShadow(1024, 560); }));
    out.push_back(imageAsset(root + "shadows/island-soil-organic-v3.png", 512, 256, [] { return paintSoil(512, 256); }));
    out.push_back(imageAsset(root + "shadows/island-grass-lip.png", 1024, 528, [] { return paintGrassLip(1024, 528); }));
    out.push_back(imageAsset(root + "background/forest-canopy-v1.png", 1920, 1200, [] { return paintCanopyBackdrop(1920, 1200); }));
}

} // namespace orvane::art
