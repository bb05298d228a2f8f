/*
 * Checks the tree species catalogue and the species type itself: growth-stage images, JSON,
 * equality and hashing. A species needs only an id, a name, a base image and a mature width; the
 * per-stage images and widths are optional, and a stage without its own image borrows that of a
 * later one. The ancient oak exists as a species but is kept out of the catalogue, so looking it
 * up by id there finds nothing.
 */
#include "model/species/TreeSpecies.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

TEST(TreeSpeciesCatalog, SevenSpeciesAndTheAncientOak) {
    const auto& catalog = TreeSpecies::catalog();
    const std::pair<const char*, const char*> names[] = {{"oak", "Oak"},       {"birch", "Birch"}, {"blossom", "Sakura"},
                                                         {"ginkgo", "Ginkgo"}, {"ume", "Ume"},     {"momiji", "Momiji"},
                                                         {"sugi", "Sugi"}};
    const double widths[] = {36, 38, 40, 40, 40, 40, 42};
    // Ends the test on a wrong size, because the code below indexes entries 0 to 6.
    ASSERT_EQ(catalog.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& s = catalog[i];
        EXPECT_EQ(s.id, names[i].first);
        EXPECT_EQ(s.name, names[i].second);
        EXPECT_EQ(s.matureWidth, widths[i]);
        // Catalogue species use one width for all three stages; growth shows in the image, not in
        // the width.
        EXPECT_EQ(s.sproutWidth, widths[i]);
        EXPECT_EQ(s.saplingWidth, widths[i]);
        EXPECT_EQ(s.matureAssetPath, s.assetPath);
    }
    const TreeSpecies& oak = catalog[0];
    EXPECT_EQ(oak.assetPath, "assets/focus-forest-cozy-v2/trees/oak/oak_mature_v2.png");
    EXPECT_EQ(oak.sproutAssetPath, "assets/focus-forest-cozy-v2/trees/oak/oak_sprout_v2.png");
    EXPECT_EQ(oak.saplingAssetPath, "assets/focus-forest-cozy-v2/trees/oak/oak_sapling_v2.png");

    const TreeSpecies& ancient = TreeSpecies::ancientOak();
    EXPECT_EQ(ancient.name, "Ancient Oak");
    EXPECT_EQ(ancient.matureWidth, 48);
    EXPECT_EQ(ancient.saplingAssetPath, "assets/focus-forest-cozy-v2/trees/ancient-oak/ancient-oak_sapling_v2.png");
    EXPECT_EQ(TreeSpecies::catalogEntry("ancient-oak"), nullptr);
    EXPECT_EQ(TreeSpecies::catalogEntry("Oak"), nullptr);
    // Compares addresses: the lookup hands out a pointer to the catalogue's own entry, not to a
    // copy.
    EXPECT_EQ(TreeSpecies::catalogEntry("sugi"), &catalog[6]);
}

TEST(TreeSpeciesStages, FallBackToTheNextLargerStage) {
    // None of the optional fields is set, so each stage ends up at the base image. The steps below
    // fill them in from the largest stage down, and the search runs sprout, sapling, mature, base.
    TreeSpecies s{"x", "X", "base.png", 10, {}, {}, {}, {}, {}};
    for (auto stage : {TreeGrowthStage::sprout, TreeGrowthStage::sapling, TreeGrowthStage::mature})
        EXPECT_EQ(s.assetPathForStage(stage), "base.png");
    s.matureAssetPath = "mature.png";
    EXPECT_EQ(s.assetPathForStage(TreeGrowthStage::sprout), "mature.png");
    EXPECT_EQ(s.assetPathForStage(TreeGrowthStage::sapling), "mature.png");
    s.saplingAssetPath = "";   // present though empty
    // Only absence triggers the fallback. The empty sapling path is a present value, so the sprout
    // takes it and does not go on to mature.png.
    EXPECT_EQ(s.assetPathForStage(TreeGrowthStage::sprout), "");
    EXPECT_EQ(s.assetPathForStage(TreeGrowthStage::mature), "mature.png");
    s.sproutAssetPath = "sprout.png";
    EXPECT_EQ(s.assetPathForStage(TreeGrowthStage::sprout), "sprout.png");
}

TEST(TreeSpeciesJSON, RequiredKeysOnlyRoundTrip) {
    // sproutWidth is null and the other optional members are missing; both read as absent.
    TreeSpecies s = TreeSpecies::fromJSON(parse(R"({"id":"yew","name":"Yew","assetPath":"yew.png","matureWidth":30,"sproutWidth":null})"));
    EXPECT_FALSE(s.sproutWidth || s.saplingWidth || s.sproutAssetPath || s.saplingAssetPath || s.matureAssetPath);
    Json written = s.toJSON();
    // Just the required keys are written, so the null is not carried back out.
    EXPECT_EQ(written.size(), 4u);
    EXPECT_EQ(TreeSpecies::fromJSON(written), s);
    // The opposite case: a catalogue entry with its optional fields filled must come back equal.
    EXPECT_EQ(TreeSpecies::fromJSON(TreeSpecies::catalog()[2].toJSON()), TreeSpecies::catalog()[2]);

    // The first text lacks matureWidth, the second gives it as text, and the third has a number
    // for an optional path, which is an error and not treated as absent.
    for (const char* text : {R"({"id":"yew","name":"Yew","assetPath":"yew.png"})",
                             R"({"id":"yew","name":"Yew","assetPath":"yew.png","matureWidth":"30"})",
                             R"({"id":"yew","name":"Yew","assetPath":"yew.png","matureWidth":30,"sproutAssetPath":4})"})
        EXPECT_THROW(TreeSpecies::fromJSON(parse(text)), DecodingError) << text;
}

TEST(TreeSpeciesEquality, AbsentAndPresentDiffer) {
    TreeSpecies a{"x", "X", "x.png", 10, {}, {}, {}, {}, {}};
    TreeSpecies b = a;
    // Equal species must have equal hashes for use in hashed containers. Unequal hashes are not
    // asserted for unequal species, since collisions are allowed.
    EXPECT_EQ(std::hash<TreeSpecies>{}(a), std::hash<TreeSpecies>{}(b));
    // Equal to the mature width, yet a value that is spelled out still differs from an absent one.
    b.sproutWidth = 10;
    EXPECT_NE(a, b);
    a.sproutWidth = 10;
    EXPECT_EQ(std::hash<TreeSpecies>{}(a), std::hash<TreeSpecies>{}(b));
}
