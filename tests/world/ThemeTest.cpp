/*
 * Checks themes from JSON to use: decoding, the validity rules, the search for a theme file, the
 * content of the built-in theme, and the lookups of species, map variants and spawn points.
 * Decoding and validity are separate stages: a document can decode and still break a rule, and
 * load falls back to the whole built-in theme when either stage fails. Most tests start from the
 * built-in theme or its JSON and change one thing in a copy. Ids are matched with regard to letter
 * case but not to how Unicode composes an accent.
 */
#include "model/projects/FocusProject.h"
#include "model/settings/PomodoroSettings.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "support/TempDirectory.h"
#include "world/theme/ForestTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace theme_test {

using namespace orvane;
using orvane::testing::TempDirectory;

namespace {

Json builtInDocument() { return ForestTheme::builtIn().toJSON(); }

// A valid theme that the built-in one is not: another id and no environment.
Json customDocument(const std::string& id = "custom") {
    Json document = builtInDocument();
    // The caller's id survives loading, which is how the loading tests tell which file was read.
    document["id"] = id;
    document.erase("environment");
    return document;
}

// Goes through text, so the parser is covered as well. A fault gives an empty result here, whereas
// the fromJSON calls of the environment tests throw.
std::optional<ForestTheme> decode(const Json& document) { return ForestTheme::decode(document.dump()); }

// Holds the seven required keys and neither of the two optional styles.
Json minimalEnvironment() {
    return Json::parse(R"({"id":"e","terrainAssetPaths":["a.png"],"objectShadowAssetPath":"o.png",
        "islandShadowAssetPath":"i.png","surfaceColorHex":"#000000","leftDepthColorHex":"#111111",
        "rightDepthColorHex":"#222222"})");
}

} // namespace

TEST(ForestThemeEnvironment, DecodesStylesStrictly) {
    auto plain = ForestThemeEnvironment::fromJSON(minimalEnvironment());
    EXPECT_FALSE(plain.islandEdgeStyle);
    EXPECT_FALSE(plain.backdropStyle);
    // Seven keys again: absent styles are left out of the output, not written as null.
    EXPECT_EQ(plain.toJSON().size(), 7u);

    Json withNull = minimalEnvironment();
    // Null means the same as a missing style, and an empty list of terrain images is allowed.
    withNull["islandEdgeStyle"] = nullptr;
    withNull["terrainAssetPaths"] = Json::array();
    auto nulled = ForestThemeEnvironment::fromJSON(withNull);
    EXPECT_FALSE(nulled.islandEdgeStyle);
    EXPECT_TRUE(nulled.terrainAssetPaths.empty());

    Json emptyEdge = minimalEnvironment();
    // An empty object is not the same as null: a style that is present has to be complete.
    emptyEdge["islandEdgeStyle"] = Json::object();
    EXPECT_THROW(ForestThemeEnvironment::fromJSON(emptyEdge), platform::json::DecodingError);

    Json backdrop = ForestThemeEnvironment::defaultEnvironment().toJSON();
    // The same holds for the backdrop, where one missing key fails the whole environment rather
    // than dropping the style.
    backdrop["backdropStyle"].erase("glowOpacity");
    EXPECT_THROW(ForestThemeEnvironment::fromJSON(backdrop), platform::json::DecodingError);

    Json missing = minimalEnvironment();
    missing.erase("rightDepthColorHex");
    EXPECT_THROW(ForestThemeEnvironment::fromJSON(missing), platform::json::DecodingError);
}

TEST(ForestThemeEnvironment, DefaultEnvironment) {
    const auto& e = ForestThemeEnvironment::defaultEnvironment();
    EXPECT_EQ(e.id, "cozy-forest-v2");
    ASSERT_EQ(e.terrainAssetPaths.size(), 6u);
    EXPECT_EQ(e.terrainAssetPaths.front(), "assets/focus-forest-cozy-v2/terrain/grass-moss-b-01.png");
    EXPECT_EQ(e.terrainAssetPaths.back(), "assets/focus-forest-cozy-v2/terrain/grass-moss-b-06.png");
    ASSERT_TRUE(e.islandEdgeStyle && e.backdropStyle);
    // The edge style repeats values that the environment also holds itself, and the two copies
    // have to agree.
    EXPECT_EQ(e.islandEdgeStyle->leftDepthColorHex, e.leftDepthColorHex);
    EXPECT_EQ(e.islandEdgeStyle->islandShadowAssetPath, e.islandShadowAssetPath);
    EXPECT_EQ(e.backdropStyle->glowOpacity, 0.16);
    auto other = *e.islandEdgeStyle;
    EXPECT_EQ(other, *e.islandEdgeStyle);
    // Works on a copy, first shown to be equal, so the difference comes from this one field.
    other.depthFraction = 1.6;
    EXPECT_NE(other, *e.islandEdgeStyle);
    EXPECT_EQ(ForestThemeEnvironment::fromJSON(e.toJSON()), e);
}

TEST(ForestThemeFormat, DecodesOptionalsAndIgnoresUnknownKeys) {
    auto builtIn = decode(builtInDocument());
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(*builtIn, ForestTheme::builtIn());

    Json document = builtInDocument();
    document["environment"] = nullptr;
    document["unknownRootKey"] = 1;
    // A reference into the document, so the edits below change the text that gets decoded.
    auto& variant = document["mapVariants"][0];
    // Zero decodes without complaint; it is the validity check that refuses it, as a later test
    // shows.
    variant["renderAspectRatio"] = 0;
    variant["tileLayers"][0]["futureKey"] = "ignored";
    variant["tileLayers"][0]["tiles"][0]["detailAssetPaths"] = Json::array();
    // A whole number is accepted where a floating-point value is stored.
    variant["tileLayers"][0]["opacity"] = 1;
    variant["spriteLayers"] = Json::parse(R"([{"id":"s","assetPath":"a.png","x":0,"y":0,"width":1,
        "opacity":1,"zPosition":2,"coordinateSpace":"surface"}])");
    variant["shapeLayers"] = Json::parse(R"([{"id":"p","points":[{"x":0,"y":0},{"x":1,"y":0}],
        "fillColorHex":"#000000","strokeColorHex":null,"opacity":0.5,"zPosition":1}])");
    // Covers the key being absent, next to the value 0 in the first variant: the two must stay
    // distinguishable.
    document["mapVariants"][1].erase("renderAspectRatio");
    auto theme = decode(document);
    ASSERT_TRUE(theme);
    // Null leaves the environment empty; decoding does not put the default one in its place.
    EXPECT_FALSE(theme->environment);
    const auto& first = theme->mapVariants[0];
    EXPECT_EQ(first.renderAspectRatio, 0.0);
    EXPECT_FALSE(theme->mapVariants[1].renderAspectRatio);
    EXPECT_EQ(first.tileLayers[0].opacity, 1.0);
    EXPECT_EQ(first.spriteLayers[0].coordinateSpace, ForestThemeCoordinateSpace::surface);
    EXPECT_FALSE(first.shapeLayers[0].strokeColorHex);
    EXPECT_FALSE(first.shapeLayers[0].lineWidth);
    // An empty list of detail images is not an absent one.
    ASSERT_TRUE(first.tileLayers[0].tiles[0].detailAssetPaths);
    EXPECT_TRUE(first.tileLayers[0].tiles[0].detailAssetPaths->empty());
    // A copy with the list removed, to show that equality tells an absent list from an empty one.
    auto absent = first.tileLayers[0].tiles[0];
    absent.detailAssetPaths.reset();
    EXPECT_NE(absent, first.tileLayers[0].tiles[0]);
    EXPECT_FALSE(theme->toJSON().contains("environment"));

    Json noZones = builtInDocument();
    // An empty list has the right type, so decoding succeeds and only isValid objects.
    noZones["zones"] = Json::array();
    auto zoneless = decode(noZones);
    ASSERT_TRUE(zoneless);
    EXPECT_FALSE(zoneless->isValid());
}

TEST(ForestThemeFormat, AnyFaultFailsTheWholeDocument) {
    // The lambdas below capture this by reference and copy it before changing it, so each case
    // starts from a complete sprite.
    Json sprite = Json::parse(
        R"({"id":"s","assetPath":"a.png","x":0,"y":0,"width":1,"opacity":1,"zPosition":2,"coordinateSpace":"map"})");
    // Each mutation puts one fault into an otherwise complete document, some of them deep inside a
    // variant. No part is skipped or defaulted: the result is empty as a whole.
    std::vector<std::pair<std::string, std::function<void(Json&)>>> faults{
        {"root id missing", [](Json& d) { d.erase("id"); }},
        {"root id null", [](Json& d) { d["id"] = nullptr; }},
        {"animation missing", [](Json& d) { d.erase("animation"); }},
        {"opacity as text", [](Json& d) { d["mapVariants"][0]["tileLayers"][0]["opacity"] = "1"; }},
        {"number as text", [](Json& d) { d["mapVariants"][0]["aspectRatio"] = "1.6"; }},
        {"text as number", [](Json& d) { d["zones"][0]["colorHex"] = 5; }},
        {"sprite without space",
         [&](Json& d) {
             Json s = sprite;
             s.erase("coordinateSpace");
             d["mapVariants"][0]["spriteLayers"] = Json::array({s});
         }},
        {"space with capital",
         [&](Json& d) {
             Json s = sprite;
             s["coordinateSpace"] = "Surface";
             d["mapVariants"][0]["spriteLayers"] = Json::array({s});
         }},
        {"point as array",
         [](Json& d) {
             // Points must be objects with x and y; a pair of numbers is not accepted.
             d["mapVariants"][0]["shapeLayers"] = Json::parse(
                 R"([{"id":"p","points":[[0.5,0.5]],"fillColorHex":"#000000","opacity":1,"zPosition":1}])");
         }},
        {"species without width", [](Json& d) { d["treeSpecies"][0].erase("matureWidth"); }},
        {"spawn point without zone", [](Json& d) { d["treeSpawnPoints"][0].erase("zoneId"); }},
        {"incomplete environment", [](Json& d) { d["environment"] = Json::object(); }},
        {"zones not an array", [](Json& d) { d["zones"] = Json::object(); }},
    };
    // The counter-check: the complete sprite decodes, so the sprite cases below fail because of
    // their mutation and not because of the sprite itself.
    Json sane = builtInDocument();
    sane["mapVariants"][0]["spriteLayers"] = Json::array({sprite});
    ASSERT_TRUE(decode(sane));
    for (auto& [name, mutate] : faults) {
        Json document = builtInDocument();
        mutate(document);
        EXPECT_FALSE(decode(document)) << name;
    }
    // A wrong root type, empty text and truncated text must all give an empty result without an
    // exception reaching the caller.
    EXPECT_FALSE(ForestTheme::decode("[]"));
    EXPECT_FALSE(ForestTheme::decode(""));
    EXPECT_FALSE(ForestTheme::decode("{\"id\": "));
}

TEST(ForestThemeValidity, EveryRule) {
    ASSERT_TRUE(ForestTheme::builtIn().isValid());
    // The flag is the expected isValid, and entries marked true show what the rules let pass. A
    // spawn point without types is accepted in the theme's own list but not in a variant's. NaN
    // calls for a test that the ratio is greater than 0, because a test for 0 or less is false for
    // NaN and would accept it.
    std::vector<std::tuple<std::string, std::function<void(ForestTheme&)>, bool>> cases{
        {"empty id", [](ForestTheme& t) { t.id = ""; }, false},
        {"blank id", [](ForestTheme& t) { t.id = " "; }, true},
        {"no zones", [](ForestTheme& t) { t.zones.clear(); }, false},
        {"no species", [](ForestTheme& t) { t.treeSpecies.clear(); }, false},
        {"no families", [](ForestTheme& t) { t.objectFamilies.clear(); }, false},
        {"no spawn points", [](ForestTheme& t) { t.treeSpawnPoints.clear(); }, false},
        {"no variants", [](ForestTheme& t) { t.mapVariants.clear(); }, false},
        {"family of a missing species", [](ForestTheme& t) { t.objectFamilies[2].treeSpeciesID = "rose"; }, false},
        {"family species differs in case", [](ForestTheme& t) { t.objectFamilies[0].treeSpeciesID = "Oak"; }, false},
        {"spawn point in a missing zone", [](ForestTheme& t) { t.treeSpawnPoints[5].zoneId = "nowhere"; }, false},
        {"theme spawn point without types", [](ForestTheme& t) { t.treeSpawnPoints[5].allowedTypes.clear(); }, true},
        {"variant spawn point without types",
         [](ForestTheme& t) { t.mapVariants[2].treeSpawnPoints[5].allowedTypes.clear(); }, false},
        {"variant spawn point in a missing zone",
         [](ForestTheme& t) { t.mapVariants[1].treeSpawnPoints[0].zoneId = "nowhere"; }, false},
        {"variant without spawn points", [](ForestTheme& t) { t.mapVariants[0].treeSpawnPoints.clear(); }, true},
        {"aspect ratio 0", [](ForestTheme& t) { t.mapVariants[1].aspectRatio = 0; }, false},
        {"aspect ratio negative", [](ForestTheme& t) { t.mapVariants[1].aspectRatio = -1.6; }, false},
        {"aspect ratio NaN", [](ForestTheme& t) { t.mapVariants[1].aspectRatio = std::nan(""); }, false},
        {"render aspect ratio 0", [](ForestTheme& t) { t.mapVariants[0].renderAspectRatio = 0.0; }, false},
        {"render aspect ratio set", [](ForestTheme& t) { t.mapVariants[0].renderAspectRatio = 2.0; }, true},
        {"viewport width 0", [](ForestTheme& t) { t.mapVariants[0].viewport.widthFraction = 0; }, false},
        {"viewport height negative", [](ForestTheme& t) { t.mapVariants[0].viewport.heightFraction = -1; }, false},
        {"viewport centre off screen", [](ForestTheme& t) { t.mapVariants[0].viewport.centerX = -5; }, true},
        {"sprite layers only",
         [](ForestTheme& t) {
             // A variant without tile layers is not rescued by a sprite layer.
             t.mapVariants[0].tileLayers.clear();
             t.mapVariants[0].spriteLayers.push_back({"s", "a.png", 0, 0, 1, 1, 0, ForestThemeCoordinateSpace::map});
         },
         false},
        {"shape layers only",
         [](ForestTheme& t) {
             // A shape layer does take the place of tiles, even one with an empty list of points.
             t.mapVariants[0].tileLayers.clear();
             t.mapVariants[0].shapeLayers.push_back({"p", {}, "#000000", std::nullopt, 1, 0, std::nullopt});
         },
         true},
        {"repeated ids", [](ForestTheme& t) { t.zones.push_back(t.zones[0]); }, true},
        {"zone id in another normal form",
         [](ForestTheme& t) {
             t.zones.push_back({"for\xC3\xAA" "t", "For\xC3\xAA" "t", "#000000"}); // ê precomposed
             // The zone above and this reference differ in bytes but are canonically equivalent in
             // Unicode, so ids cannot be compared byte by byte. The theme's list and all three
             // variants get the same change, which covers each place where zones are looked up.
             t.treeSpawnPoints[0].zoneId = "fore\xCC\x82t"; // e + combining circumflex
             t.mapVariants[0].treeSpawnPoints[0].zoneId = "fore\xCC\x82t";
             t.mapVariants[1].treeSpawnPoints[0].zoneId = "fore\xCC\x82t";
             t.mapVariants[2].treeSpawnPoints[0].zoneId = "fore\xCC\x82t";
         },
         true},
    };
    for (auto& [name, mutate, valid] : cases) {
        // A new copy for each case, so an earlier mutation cannot be the reason for a result.
        ForestTheme theme = ForestTheme::builtIn();
        mutate(theme);
        EXPECT_EQ(theme.isValid(), valid) << name;
    }
}

TEST(ForestThemeLoading, NoFileGivesTheBuiltInTheme) {
    TempDirectory resources;
    // With an empty folder the search finds nothing, and an empty path is handled the same way
    // instead of failing.
    EXPECT_FALSE(ForestTheme::themeFileURL(resources.path()));
    EXPECT_FALSE(ForestTheme::themeFileURL(""));
    auto theme = ForestTheme::load(resources.path());
    EXPECT_EQ(theme, ForestTheme::builtIn());
    EXPECT_EQ(theme.id, "forest-mvp");
    // The order of the variants matters as well, since a tie between them goes to the earlier one.
    ASSERT_EQ(theme.mapVariants.size(), 3u);
    EXPECT_EQ(theme.mapVariants[0].id, "forest-16x10");
    EXPECT_EQ(theme.mapVariants[1].id, "forest-16x9");
    EXPECT_EQ(theme.mapVariants[2].id, "forest-21x9");
    // No theme file ships, so the process's theme is the built-in one too.
    EXPECT_EQ(ForestTheme::active(), ForestTheme::builtIn());
}

TEST(ForestThemeLoading, FirstExistingCandidateDecides) {
    // The three places are searched in this order: the resources folder itself, its
    // Resources/Themes folder, and last the longest path.
    const std::string name = "forest.theme.json";
    const std::string themes = "Resources/Themes/" + name;
    const std::string kestrune = "Kestrune/Resources/Themes/" + name;
    const std::string good = customDocument().dump();

    {
        TempDirectory resources;
        // Only the last place has a file here, so the search has to pass over two missing ones.
        auto path = resources.write(kestrune, good);
        EXPECT_EQ(ForestTheme::themeFileURL(resources.path()), path);
        auto theme = ForestTheme::load(resources.path());
        EXPECT_EQ(theme.id, "custom");
        EXPECT_FALSE(theme.environment); // kept absent, as decoded
    }
    {
        TempDirectory resources;
        // The later candidate is written first, to show that the search order decides and not the
        // order in which the files were made.
        resources.write(kestrune, customDocument("last").dump());
        auto path = resources.write(themes, customDocument("middle").dump());
        EXPECT_EQ(ForestTheme::themeFileURL(resources.path()), path);
        EXPECT_EQ(ForestTheme::load(resources.path()).id, "middle");
    }
    {
        // A broken first file ends the search: the good one further down is never read.
        TempDirectory resources;
        resources.write(themes, good);
        resources.write(name, "{ not json");
        // The search looks only at whether an entry exists; its content is judged later, in load.
        // That is why the broken file is still the one reported.
        EXPECT_EQ(ForestTheme::themeFileURL(resources.path()), resources / name);
        EXPECT_EQ(ForestTheme::load(resources.path()), ForestTheme::builtIn());
    }
    {
        // So does an entry that exists but cannot be read as a file.
        TempDirectory resources;
        resources.write(themes, good);
        // A folder with the theme file's name passes the existence check and then fails to read.
        std::filesystem::create_directories(resources / name);
        EXPECT_EQ(ForestTheme::load(resources.path()), ForestTheme::builtIn());
    }
    {
        // A file that decodes but breaks a rule is replaced as a whole.
        TempDirectory resources;
        Json invalid = customDocument();
        // No species is called "rose", so the document decodes and then breaks a validity rule.
        // Nothing of it may survive, not even its id.
        invalid["objectFamilies"][0]["treeSpeciesID"] = "rose";
        resources.write(themes, invalid.dump());
        EXPECT_EQ(ForestTheme::load(resources.path()), ForestTheme::builtIn());
    }
}

TEST(ForestThemeBuiltIn, SpawnGridAndSharedParts) {
    // Ten rows of ten points, from 0.18 to 0.84, so the step is 0.66 / 9 = 0.0733. Index 44 is row
    // 4, column 4, at 0.18 + 4 × 0.0733 = 0.4733 both ways.
    const auto& grid = ForestTheme::builtInTreeSpawnPoints();
    ASSERT_EQ(grid.size(), 100u);
    EXPECT_EQ(grid[0].id, "tree_spawn_001");
    EXPECT_EQ(grid[0].x, 0.18);
    EXPECT_EQ(grid[0].y, 0.18);
    EXPECT_EQ(grid[0].zoneId, "forest-left");
    EXPECT_NEAR(grid[44].x, 0.4733, 1e-4);
    EXPECT_NEAR(grid[44].y, 0.4733, 1e-4);
    EXPECT_EQ(grid[44].zoneId, "meadow-center");
    // Index 83 is row 8, column 3, in the lower part of the map. Index 99 is in the last row too
    // low for the meadow, yet its column at the right edge makes it forest-right.
    EXPECT_EQ(grid[83].zoneId, "old-trees");
    EXPECT_EQ(grid[36].zoneId, "meadow-center");
    EXPECT_EQ(grid[29].zoneId, "forest-right");
    EXPECT_EQ(grid[99].id, "tree_spawn_100");
    EXPECT_NEAR(grid[99].x, 0.84, 1e-12);
    EXPECT_EQ(grid[99].zoneId, "forest-right");
    EXPECT_EQ(grid[99].priority, 100);
    EXPECT_EQ(grid[99].radius, 0.03);

    const auto& theme = ForestTheme::builtIn();
    EXPECT_EQ(theme.environment, ForestThemeEnvironment::defaultEnvironment());
    EXPECT_EQ(theme.treeSpecies, TreeSpecies::catalog());
    // The variants share the same points and the same single tile.
    for (const auto& variant : theme.mapVariants) {
        EXPECT_EQ(variant.treeSpawnPoints, grid);
        EXPECT_EQ(variant.tileLayers, ForestTheme::defaultTerrainTileLayers());
        EXPECT_EQ(variant.tileCount(), 1);
        EXPECT_FALSE(variant.renderAspectRatio);
    }
    const auto& tile = ForestTheme::defaultTerrainTileLayers()[0].tiles[0];
    ASSERT_TRUE(tile.detailAssetPaths);
    // Five detail images starting at number 02, one fewer than the terrain images of the default
    // environment.
    ASSERT_EQ(tile.detailAssetPaths->size(), 5u);
    EXPECT_EQ(tile.detailAssetPaths->front(), "assets/focus-forest-cozy-v2/terrain/grass-moss-b-02.png");
}

TEST(ForestThemeOperations, ResolutionVariantsAndSpawnPoints) {
    const auto& theme = ForestTheme::builtIn();
    // An id may name a family or a species: "flowers" is a family that leads to blossom, "birch"
    // is a species and stays as it is. An id that matches neither ends at oak. "ancient-oak"
    // becomes oak here, while TreeSpecies::resolve keeps it as a species of its own.
    EXPECT_EQ(theme.resolvedTreeSpeciesID("flowers"), "blossom");
    EXPECT_EQ(theme.resolvedTreeSpeciesID("birch"), "birch");
    EXPECT_EQ(theme.resolvedTreeSpeciesID("ancient-oak"), "oak");
    EXPECT_EQ(theme.resolvedTreeSpeciesID("Birch"), "oak");
    // The "Personal" default project plants blossom through its family.
    std::vector<std::string> planted;
    for (const auto& project : FocusProject::defaultProjects())
        planted.push_back(theme.resolvedTreeSpeciesID(project.preferredObjectFamily));
    EXPECT_EQ(planted, (std::vector<std::string>{"oak", "birch", "blossom", "ginkgo"}));
    ForestTheme broken = theme;
    // The new family hides the good one of the same id behind it. Its species does not exist, so
    // the result is the oak fallback and not blossom.
    broken.objectFamilies.insert(broken.objectFamilies.begin(), {"flowers", "Flowers", "rose"});
    EXPECT_EQ(broken.resolvedTreeSpeciesID("flowers"), "oak"); // the first family of the id decides

    // The variant with the nearest aspect ratio is chosen, so ratios beyond either end still get
    // one: 1.0 goes to the narrowest and 3.5 to the widest.
    for (auto [ratio, id] : std::vector<std::pair<double, std::string>>{
             {1.0, "forest-16x10"}, {1.6, "forest-16x10"}, {1.78, "forest-16x9"}, {3.5, "forest-21x9"}})
        EXPECT_EQ(theme.mapVariant(ratio).id, id) << ratio;
    ForestTheme tied = theme;
    // Two variants now fit equally well, and the earlier one in the list wins.
    tied.mapVariants[1].aspectRatio = 1.6;
    EXPECT_EQ(tied.mapVariant(1.6).id, "forest-16x10");

    // All variants have one tile each, so none stands out and the theme comes back with all three.
    EXPECT_EQ(theme.withMostDetailedMapVariant(), theme);
    ForestTheme detailed = theme;
    // Doubling the layer gives the third variant two tiles against one in the others. Only that
    // variant is kept; the rest of the theme stays.
    detailed.mapVariants[2].tileLayers.push_back(detailed.mapVariants[2].tileLayers[0]);
    auto reduced = detailed.withMostDetailedMapVariant();
    ASSERT_EQ(reduced.mapVariants.size(), 1u);
    EXPECT_EQ(reduced.mapVariants[0].id, "forest-21x9");
    EXPECT_EQ(reduced.zones, theme.zones);

    auto variant = theme.mapVariants[0];
    // Both having no id and having an unknown one give a null pointer, which callers must check.
    EXPECT_EQ(variant.spawnPoint(std::nullopt), nullptr);
    EXPECT_EQ(variant.spawnPoint("tree_spawn_999"), nullptr);
    // The eighth point takes the id that the tenth already has. The lookup returns the first
    // match, which shows in the priority 8 instead of 10.
    variant.treeSpawnPoints[7].id = "tree_spawn_010";
    ASSERT_NE(variant.spawnPoint("tree_spawn_010"), nullptr);
    EXPECT_EQ(variant.spawnPoint("tree_spawn_010")->priority, 8);
}

TEST(TreeSpeciesResolution, ThemeThenCatalogThenAncientOak) {
    const auto& oak = TreeSpecies::resolve("oak");
    EXPECT_EQ(oak, *TreeSpecies::catalogEntry("oak"));
    EXPECT_EQ(oak.matureWidth, 36);
    // Ids that are unknown, empty or in the wrong case all lead to oak, so resolve has a species
    // for any text.
    for (const char* id : {"Oak", "", "rose"}) EXPECT_EQ(TreeSpecies::resolve(id).id, "oak") << id;
    EXPECT_EQ(TreeSpecies::resolve("ancient-oak"), TreeSpecies::ancientOak());
    EXPECT_EQ(TreeSpecies::resolve("ancient-oak").matureWidth, 48);

    ForestTheme theme = ForestTheme::builtIn();
    // The erase moves only the entries after index 6, so birch is still at index 1 on the next
    // line.
    theme.treeSpecies.erase(theme.treeSpecies.begin() + 6); // sugi
    theme.treeSpecies[1].matureWidth = 99;                 // birch
    TreeSpecies ancient = TreeSpecies::ancientOak();
    ancient.matureWidth = 60;
    theme.treeSpecies.push_back(ancient);
    // The theme's own entry comes first, even where the catalog has the same id. Sugi, removed
    // from the theme, is then taken from the catalog.
    EXPECT_EQ(TreeSpecies::resolve("birch", theme).matureWidth, 99);
    EXPECT_EQ(TreeSpecies::resolve("sugi", theme), *TreeSpecies::catalogEntry("sugi"));
    // A theme can also replace the ancient oak: its width of 60 wins over the fixed 48.
    EXPECT_EQ(TreeSpecies::resolve("ancient-oak", theme).matureWidth, 60);
}

TEST(TreeSpeciesResolution, IdsInAnotherNormalFormNameTheSameSpecies) {
    // The theme spells its species "chêne" with ê composed; its family, a stored id and a setting
    // spell it e + combining circumflex. The theme is valid, and every lookup finds the species.
    const std::string composed = "ch\xC3\xAA" "ne", decomposed = "che\xCC\x82" "ne";
    ForestTheme theme = ForestTheme::builtIn();
    // Copied from birch so that the remaining fields are filled in and only the id and name are
    // new.
    TreeSpecies chene = *TreeSpecies::catalogEntry("birch");
    chene.id = composed;
    chene.name = "Ch\xC3\xAA" "ne";
    theme.treeSpecies.push_back(chene);
    // The family refers to its species in the other spelling, so the validity check below already
    // depends on the normalised comparison.
    theme.objectFamilies.push_back({"chene-family", "Ch\xC3\xAA" "nes", decomposed});
    ASSERT_TRUE(theme.isValid());

    EXPECT_EQ(theme.resolvedTreeSpeciesID("chene-family"), composed);   // as the theme spells it
    // The answer is the id of the species found, not the text that was asked for, so it can differ
    // in bytes from the argument.
    EXPECT_EQ(theme.resolvedTreeSpeciesID(decomposed), composed);
    EXPECT_EQ(TreeSpecies::resolve(decomposed, theme).name, chene.name);
    ASSERT_TRUE(theme.species(decomposed));
    EXPECT_EQ(theme.species(decomposed)->id, composed);
    // Letter case still counts.
    EXPECT_FALSE(theme.species("Ch\xC3\xAA" "ne"));
    EXPECT_EQ(TreeSpecies::resolve("Che\xCC\x82" "ne", theme).id, "oak");

    PomodoroSettings settings;
    settings.selectedTreeSpeciesID = decomposed;
    // Unlike resolvedTreeSpeciesID, sanitizing keeps the stored spelling when it names a known
    // species, so comparing it byte by byte with the theme's id would fail.
    EXPECT_EQ(settings.sanitized(theme).selectedTreeSpeciesID, decomposed);   // kept, not turned into oak
}

} // namespace theme_test
