/*
 * Checks loading of the pet's sprite sheets from disk: a JSON manifest names a PNG sheet, the
 * loader verifies both, and cells are cut from the result. Tests write manifests and blank sheets
 * into temporary folders, then compare the thrown error or the loaded atlas. Later ones redirect
 * the resource folder to check where manifests are looked up and that the cache runs its loader
 * once for a skin, whether it succeeded or failed.
 */
#include "companion/FennoluxPetAtlasCache.h"
#include "companion/PetSpriteAtlas.h"
#include "platform/foundation/Json.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

// A blank PNG of the given size.
void writeSheet(const fs::path& path, int width, int height) {
    fs::create_directories(path.parent_path());
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// The defaults load when a sheet.png of 1536 by 2288 lies beside the manifest. The strings go in
// unescaped, and extra lands right after the sheet's closing quote, so it must bring its own
// leading comma.
std::string manifest(int version = 2, const std::string& sheet = "sheet.png", bool withDescription = true,
                     const std::string& extra = "") {
    std::string text = R"({"id": "pibbet", "displayName": "Pibbet", )";
    if (withDescription) text += R"("description": "A friend", )";
    text += R"("spriteVersionNumber": )" + std::to_string(version) + R"(, "spritesheetPath": ")" + sheet + "\"" + extra + "}";
    return text;
}

// Returns what the load threw. A load that succeeds marks the test failed but still returns a
// default error, so a caller's loop goes on to its next case.
PetSpriteAtlasError loadError(const fs::path& manifestURL) {
    try {
        PetSpriteAtlas::load(manifestURL);
    } catch (const PetSpriteAtlasError& error) {
        return error;
    }
    ADD_FAILURE() << "loaded " << manifestURL;
    return {};
}

// The resource folder pointed at a scratch one for the test's length.
struct ScratchResources {
    // Must stay declared ahead of current, which is built from its path and, being destroyed
    // first, is gone before the folder is.
    TempDirectory folder;
    ScopedResourceFolder current{folder.path()};
};

TEST(PetSpriteAtlas, ManifestsAndSheetsAreCheckedInOrder) {
    TempDirectory dir;
    // Eight columns of 192 make 1536 and eleven rows of 208 make 2288; tall.png is one pixel row
    // over and is refused.
    writeSheet(dir / "sheet.png", 1536, 2288);
    writeSheet(dir / "tall.png", 1536, 2289);
    dir.write("text.png", "not an image");
    ::mkfifo((dir / "pipe.png").c_str(), 0600);
    dir.write("outside/secret.png", "x");

    struct Case {
        std::string manifest;
        PetSpriteAtlasError error;
    } cases[] = {
        {manifest(1), PetSpriteAtlasError::unsupportedSpriteVersion(1)},
        {manifest(2, "tall.png"), PetSpriteAtlasError::invalidAtlasSize(1536, 2289)},
        {manifest(2, "sheet.png", false), PetSpriteAtlasError::invalidManifest()},
        {"not json", PetSpriteAtlasError::invalidManifest()},
        {R"({"id": 1, "displayName": "P", "description": "d", "spriteVersionNumber": 2, "spritesheetPath": "sheet.png"})",
         PetSpriteAtlasError::invalidManifest()},
        {manifest(2, "gone.png"), PetSpriteAtlasError::missingSpritesheet()},
        {manifest(2, "text.png"), PetSpriteAtlasError::unreadableSpritesheet()},
        // A manifest reaches no file outside its folder, and no pipe or device holds it up.
        {manifest(2, "pipe.png"), PetSpriteAtlasError::unreadableSpritesheet()},
        {manifest(2, "/dev/zero"), PetSpriteAtlasError::missingSpritesheet()},
        {manifest(2, "../outside/secret.png"), PetSpriteAtlasError::missingSpritesheet()},
        {manifest(2, "sub/../sheet.png"), PetSpriteAtlasError::missingSpritesheet()},
    };
    for (const auto& c : cases) {
        auto url = dir.write("pet.json", c.manifest);
        EXPECT_EQ(loadError(url), c.error) << c.manifest;
    }
    EXPECT_EQ(loadError(dir / "absent.json"), PetSpriteAtlasError::missingManifest());
    // Nothing writes to this pipe, so a plain blocking open for reading would hang here. As a
    // manifest it counts as missing, while as a sheet it was unreadable.
    EXPECT_EQ(loadError(dir / "pipe.png"), PetSpriteAtlasError::missingManifest());

    auto url = dir.write("pet.json", manifest(2, "sheet.png", true, R"(, "extra": [1, 2])"));
    auto atlas = PetSpriteAtlas::load(url);
    EXPECT_EQ(atlas.manifest.displayName, "Pibbet");
    EXPECT_EQ(atlas.manifest.description, "A friend");
    EXPECT_EQ(atlas.cgImage->pixelWidth(), 1536);
    EXPECT_EQ(PetSpriteManifest::fromJSON(atlas.manifest.toJSON()), atlas.manifest);
    // An explicit sheet wins over the manifest's.
    writeSheet(dir / "elsewhere/other.png", 1536, 2288);
    // Naming gone.png made the load fail in the table above, so success here shows that the sheet
    // passed as second argument is used instead.
    EXPECT_NO_THROW(PetSpriteAtlas::load(dir.write("pet.json", manifest(2, "gone.png")), dir / "elsewhere/other.png"));
}

// Links are followed before the check: a skin folder cannot lend its manifest a file from outside.
TEST(PetSpriteAtlas, ALinkedSheetMustStayInsideTheManifestsFolder) {
    TempDirectory dir;
    writeSheet(dir / "outside/sheet.png", 1536, 2288);
    writeSheet(dir / "skin/art/sheet.png", 1536, 2288);
    fs::create_symlink(dir / "outside/sheet.png", dir / "skin/link.png");
    fs::create_symlink("../outside/sheet.png", dir / "skin/climbing.png");
    fs::create_directory_symlink(dir / "outside", dir / "skin/linked");
    fs::create_symlink("art/sheet.png", dir / "skin/relative.png");
    fs::create_symlink(dir / "skin/art/sheet.png", dir / "skin/absolute.png");
    fs::create_directory_symlink(dir / "skin", dir / "skin-link");

    // These three lead to outside/sheet.png, which exists and has the right size, so its place is
    // what gets it refused.
    for (const char* sheet : {"link.png", "climbing.png", "linked/sheet.png"})
        EXPECT_EQ(loadError(dir.write("skin/pet.json", manifest(2, sheet))), PetSpriteAtlasError::missingSpritesheet())
            << sheet;
    // The last pass leaves a manifest naming absolute.png, whose target is spelled under skin. The
    // load through skin-link below reads that manifest, so the folder's own link has to be
    // resolved too before the places are compared.
    for (const char* sheet : {"art/sheet.png", "relative.png", "absolute.png"})
        EXPECT_NO_THROW(PetSpriteAtlas::load(dir.write("skin/pet.json", manifest(2, sheet)))) << sheet;
    // A skin folder reached through a link of its own keeps what lies inside it.
    EXPECT_NO_THROW(PetSpriteAtlas::load(dir / "skin-link/pet.json"));
}

TEST(PetSpriteAtlas, CellsAreCutInsideTheSheetOnly) {
    TempDirectory dir;
    writeSheet(dir / "sheet.png", 1536, 2288);
    auto atlas = PetSpriteAtlas::load(dir.write("pet.json", manifest()));
    // One step past each edge: rows run from 0 to 10 and columns from 0 to 7. The error carries
    // the refused pair.
    for (auto [row, column] : {std::pair{11, 0}, {0, 8}, {-1, 0}, {0, -1}}) {
        try {
            atlas.cellImage(row, column);
            ADD_FAILURE() << row << "," << column;
        } catch (const PetSpriteAtlasError& error) {
            EXPECT_EQ(error, PetSpriteAtlasError::cellOutsideAtlas(row, column));
        }
    }
    // The last cell starts at x = 7 * 192 = 1344 and y = 10 * 208 = 2080, and ends exactly at the
    // sheet's corner.
    auto cell = atlas.cellImage(10, 7);
    EXPECT_EQ(cell->pixelRect(), platform::scene::Rect(1344, 2080, 192, 208));
}

// The places are filled from lowest priority to highest, so each newly written manifest has to win
// over those already there.
TEST(PetSpriteAtlas, ResourcesAreFoundInThreePlaces) {
    ScratchResources resources;
    auto& dir = resources.folder;
    EXPECT_FALSE(petResourceURL("assets/fennolux-pet/pet.json"));
    dir.write("pet.json", manifest());
    writeSheet(dir / "sheet.png", 1536, 2288);
    EXPECT_EQ(petResourceURL("assets/fennolux-pet/pet.json"), dir / "pet.json");
    // The top-level manifest finds its sheet beside it.
    EXPECT_NO_THROW(FennoluxPetAtlasCache::loadAtlas(false));
    dir.write("Kestrune/assets/fennolux-pet/pet.json", manifest());
    EXPECT_EQ(petResourceURL("assets/fennolux-pet/pet.json"), dir / "Kestrune/assets/fennolux-pet/pet.json");
    dir.write("assets/fennolux-pet/pet.json", manifest());
    EXPECT_EQ(petResourceURL("assets/fennolux-pet/pet.json"), dir / "assets/fennolux-pet/pet.json");
}

TEST(FennoluxPetAtlasCache, AFailedSkinIsNeverLoadedAgain) {
    ScratchResources resources;
    auto& dir = resources.folder;
    writeSheet(dir / "assets/fennolux-pet/sheet.png", 1536, 2288);
    dir.write("assets/fennolux-pet/pet.json", manifest());
    auto halloween = dir.write("assets/fennolux-pet/halloween/pibbet-halloween-pet.json", manifest(1));

    std::map<bool, int> loads;
    // Counts the calls for each skin and passes them on to the real loader, so a repeated load
    // becomes visible.
    FennoluxPetAtlasCache cache([&](bool h) {
        ++loads[h];
        return FennoluxPetAtlasCache::loadAtlas(h);
    });
    EXPECT_FALSE(cache.atlas(true));
    EXPECT_EQ(std::get<PetSpriteAtlasError>(cache.atlasResults().at(true)), PetSpriteAtlasError::unsupportedSpriteVersion(1));
    // Mended on disk, it still stays failed for this run.
    dir.write("assets/fennolux-pet/halloween/pibbet-halloween-pet.json", manifest(2, "../sheet.png"));
    EXPECT_FALSE(cache.atlas(true));
    EXPECT_EQ(cache.icon(true), nullptr);
    // A second failed load would look the same from outside; after two calls of atlas and one of
    // icon, the count is what shows that the loader ran once.
    EXPECT_EQ(loads[true], 1);

    ASSERT_TRUE(cache.atlas(false));
    auto icon = cache.icon(false);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixelRect(), platform::scene::Rect(0, 0, 192, 208));
    // Compares pointers: the icon, which is the sheet's first cell, is kept and handed out again.
    EXPECT_EQ(cache.icon(false), icon);
    EXPECT_EQ(cache.atlas(false)->cgImage, cache.atlas(false)->cgImage);
    EXPECT_EQ(loads[false], 1);
}

TEST(FennoluxPetAtlasCache, BothGeneratedSkinsLoad) {
    // Built without a counting loader or a scratch folder, so the skins come from the resource
    // folder in force for the test run.
    FennoluxPetAtlasCache cache;
    for (bool halloween : {false, true}) {
        auto atlas = cache.atlas(halloween);
        ASSERT_TRUE(atlas) << halloween;
        EXPECT_EQ(atlas->manifest.spriteVersionNumber, 2);
        EXPECT_EQ(atlas->cgImage->pixelHeight(), 2288);
        EXPECT_NE(cache.icon(halloween), nullptr);
    }
}

} // namespace
} // namespace orvane::testing
