/*
 * Checks the built resource folder against three sources: the paths the model names, a fixed table
 * of paths, and the generator's own catalog. Pictures are judged by their PNG header alone,
 * through pngSize, so a pass speaks for presence and size and not for what is painted. The last
 * test compares the two sides of the Halloween table with each other.
 */
#include "ArtFiles.h"
#include "ModelAssetPaths.h"

#include "art/AssetCatalog.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

const std::string forest = "assets/focus-forest-cozy-v2/";

TEST(ResourceFolder, EveryImageTheModelNamesIsPainted) {
    std::vector<std::string> paths = modelAssetPaths();
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty. Repeated paths count towards the 130.
    ASSERT_GT(paths.size(), 130u);
    // EXPECT lets the loop go on, so one run names all the missing images.
    for (const auto& path : paths) EXPECT_TRUE(pngSize(builtResources() / path)) << path;
}

TEST(ResourceFolder, EveryFixedPathOfTheRendererAndTheWindowsIsPainted) {
    struct Fixed {
        std::string path;
        int width = 0, height = 0;  // 0: the program fixes no pixel size
    };
    const Fixed fixed[] = {
        {forest + "terrain/modular/cozy-pond-integrated-v4.png"},
        {forest + "environment/halloween/moon.png"},
        {forest + "environment/halloween/autumn-leaves.png"},
        {forest + "environment/halloween/scarecrow.png"},
        {forest + "environment/halloween/lantern-post.png"},
        {forest + "environment/halloween/pumpkin-lantern.png"},
        {forest + "environment/grass/grass-01.png"},
        {forest + "environment/stones/stone-04.png"},
        {"assets/fennolux-pet/pibbet-spritesheet.png", 1536, 2288},
        {"assets/fennolux-pet/halloween/pibbet-halloween-spritesheet.png", 1536, 2288},
        {"OrvaneLogo.png"},
        {"OrvaneMenuBarIcon.png"},
    };
    for (const Fixed& f : fixed) {
        auto size = pngSize(builtResources() / f.path);
        // Has to be an ASSERT, since size is dereferenced below. Entries without a width end here,
        // with only their header checked.
        ASSERT_TRUE(size) << f.path;
        if (f.width > 0) {
            EXPECT_EQ(size->width, f.width) << f.path;
            EXPECT_EQ(size->height, f.height) << f.path;
        }
    }
    for (const char* manifest : {"assets/fennolux-pet/pet.json", "assets/fennolux-pet/halloween/pibbet-halloween-pet.json"})
        EXPECT_TRUE(std::filesystem::is_regular_file(builtResources() / manifest)) << manifest;
}

TEST(ResourceFolder, EveryGeneratedFileIsInPlaceAtItsSize) {
    for (const auto& asset : art::assetCatalog()) {
        std::filesystem::path file = builtResources() / asset.path;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << asset.path;
        // Other kinds have no PNG header to read, so for them being a regular file is enough.
        if (asset.kind != art::Asset::Kind::image) continue;
        auto size = pngSize(file);
        ASSERT_TRUE(size) << asset.path;
        EXPECT_EQ(size->width, asset.width) << asset.path;
        EXPECT_EQ(size->height, asset.height) << asset.path;
    }
}

// The renderer sizes a swapped sprite from the Halloween picture's own aspect, so a twin of
// another shape would squash its spot in the forest.
TEST(ResourceFolder, HalloweenTwinsKeepTheSizeOfTheirOriginals) {
    auto table = halloweenSubstitutions();
    // Pins the number of pairs: adding or removing a substitution means changing this figure too.
    EXPECT_EQ(table.size(), 47u);
    for (const auto& [from, to] : table) {
        auto a = pngSize(builtResources() / from), b = pngSize(builtResources() / to);
        ASSERT_TRUE(a && b) << from << " → " << to;
        EXPECT_EQ(a->width, b->width) << to;
        EXPECT_EQ(a->height, b->height) << to;
    }
}

} // namespace
} // namespace orvane::testing
