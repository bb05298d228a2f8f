/*
 * Builds the built-in theme and the parts its variants share, each in a function-local static
 * filled on first use and then handed out by reference. builtIn() assembles three map variants
 * through one helper, which copies the same spawn grid, tile layers and sprite layers into each;
 * they differ only in id, name, aspect ratio and viewport. The shared parts are requested while
 * builtIn() is still initialising, so they must not call it back.
 */
#include "world/theme/ForestTheme.h"

#include <cstdio>

namespace orvane {

namespace {

// The pattern must take exactly one int. Text beyond 95 characters would be cut off, so longer
// asset paths need a larger buffer.
std::string formatted(const char* pattern, int number) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

constexpr const char* grassPattern = "assets/focus-forest-cozy-v2/terrain/grass-moss-b-%02d.png";

ForestThemeMapVariant builtInVariant(std::string id, std::string displayName, double aspectRatio,
                                     ForestThemeMapViewport viewport) {
    ForestThemeMapVariant v;
    v.id = std::move(id);
    v.displayName = std::move(displayName);
    v.aspectRatio = aspectRatio;
    v.viewport = viewport;
    v.projection = {0.5, 0.1, 0.43, 0.26, -0.43, 0.26};
    v.spriteLayers = ForestTheme::builtInSpriteLayers();
    v.tileLayers = ForestTheme::defaultTerrainTileLayers();
    v.treeSpawnPoints = ForestTheme::builtInTreeSpawnPoints();
    return v;
}

} // namespace

const std::vector<ForestSpawnPoint>& ForestTheme::builtInTreeSpawnPoints() {
    static const std::vector<ForestSpawnPoint> points = [] {
        // Ten points span nine gaps, so both coordinates run from 0.18 to 0.84 in steps of about
        // 0.073.
        const double step = 0.66 / 9;
        std::vector<ForestSpawnPoint> grid;
        for (int i = 0; i < 100; ++i) {
            // The grid is filled row by row. For i = 37 this gives row 3, column 7, id
            // "tree_spawn_038", x about 0.693 and y 0.40.
            int row = i / 10, column = i % 10;
            ForestSpawnPoint p;
            p.id = formatted("tree_spawn_%03d", i + 1);
            p.x = 0.18 + column * step;
            p.y = 0.18 + row * step;
            // The outer columns are decided first, three on each side. In the middle columns 3 to
            // 6, indices 30 to 79 mean rows 3 to 7, the meadow; the rows above and below are old
            // trees.
            if (column <= 2) p.zoneId = "forest-left";
            else if (column >= 7) p.zoneId = "forest-right";
            else p.zoneId = (i >= 30 && i <= 79) ? "meadow-center" : "old-trees";
            p.allowedTypes = {ObjectType::tree};
            p.radius = 0.03;
            p.coordinateSpace = ForestSpawnCoordinateSpace::surface;
            p.priority = i + 1;
            p.treeWidthScale = 1.0;
            grid.push_back(std::move(p));
        }
        return grid;
    }();
    return points;
}

const std::vector<ForestThemeTileLayer>& ForestTheme::defaultTerrainTileLayers() {
    static const std::vector<ForestThemeTileLayer> layers = [] {
        ForestThemeTile tile;
        tile.id = "terrain/base";
        tile.assetPath = formatted(grassPattern, 1);
        // The detail list is optional, so it has to be created before paths can be pushed into it.
        tile.detailAssetPaths.emplace();
        // Image 01 is the tile's main picture; 02 to 06 become its details.
        for (int n = 2; n <= 6; ++n) tile.detailAssetPaths->push_back(formatted(grassPattern, n));
        tile.x = 0.5;
        tile.y = 0.0;
        tile.width = 1.0;
        tile.opacity = 1.0;
        tile.zOffset = 0.0;
        return std::vector<ForestThemeTileLayer>{{"terrain/base", 1.0, 10.0, {tile}}};
    }();
    return layers;
}

const std::vector<ForestThemeSpriteLayer>& ForestTheme::builtInSpriteLayers() {
    static const std::vector<ForestThemeSpriteLayer> layers;
    return layers;
}

const ForestTheme& ForestTheme::builtIn() {
    static const ForestTheme theme = [] {
        ForestTheme t;
        t.id = "forest-mvp";
        t.displayName = "Forest";
        t.background = {"#202B24", "#314737"};
        // The spawn grid writes these zone ids as literals, so renaming one means changing both
        // places.
        t.zones = {{"forest-left", "Left Forest", "#4F8EF7"},
                   {"forest-right", "Right Forest", "#34A853"},
                   {"meadow-center", "Center Meadow", "#F9AB00"},
                   {"old-trees", "Old Trees", "#8E6CEF"}};
        t.treeSpecies = TreeSpecies::catalog();
        // The third value must be a species id from the catalog, or resolving the family falls
        // back to "oak". It may differ from the family id, as "flowers" planting "blossom" shows.
        t.objectFamilies = {{"oak", "Oak", "oak"},       {"birch", "Birch", "birch"}, {"flowers", "Flowers", "blossom"},
                            {"ginkgo", "Ginkgo", "ginkgo"}, {"ume", "Ume", "ume"},       {"momiji", "Momiji", "momiji"},
                            {"sugi", "Sugi", "sugi"}};
        t.treeSpawnPoints = builtInTreeSpawnPoints();
        // The ratios need a floating-point operand: 16 / 9 in integers would be 1. 21:9 is written
        // in its reduced form, 7:3.
        t.mapVariants = {builtInVariant("forest-16x10", "Forest 16:10", 1.6, {0.9, 0.76, 0.5, 0.56}),
                         builtInVariant("forest-16x9", "Forest 16:9", 16.0 / 9, {0.92, 0.72, 0.5, 0.57}),
                         builtInVariant("forest-21x9", "Forest 21:9", 7.0 / 3, {0.94, 0.62, 0.5, 0.58})};
        t.animation = {12.0, 1.0};
        t.environment = ForestThemeEnvironment::defaultEnvironment();
        return t;
    }();
    return theme;
}

} // namespace orvane
