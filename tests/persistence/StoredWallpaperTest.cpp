/*
 * Checks that wallpaper settings survive the trip into a stored row and back, and that a row with
 * missing or unusable values still gives settings. Both tests start from chosen(): the first
 * converts it, saves the row and fetches it again through a store, the second spoils one attribute
 * of a fresh row at a time and reads it directly. Whole settings are compared, so a fallback for
 * one value that disturbed another would fail too.
 */
#include "StoreFixture.h"

#include "model/settings/WallpaperSettings.h"
#include "model/sound/FocusSoundSettings.h"
#include "persistence/schema/CurrentSchema.h"

#include <gtest/gtest.h>

namespace stored_wallpaper_test {

using namespace orvane;

namespace {

// Leaves halloweenDecorationsEnabled and isWallpaperHidden at their defaults, so the first test
// can compare what it reads back with this value.
WallpaperSettings chosen() {
    WallpaperSettings s;
    s.reduceMotion = true;
    s.completionEffectsEnabled = false;
    s.performanceMode = WallpaperPerformanceMode::reduced;
    s.displayMode = WallpaperDisplayMode::allScreens;
    s.performanceTestWorldEnabled = true;
    s.canvasLayoutsByDisplay = {{"DP-1", WallpaperCanvasLayout{0.4, 0.6, 0.7, 24, 24}}, {"HDMI-1", WallpaperCanvasLayout{}}};
    s.focusSound.isEnabled = true;
    s.focusSound.levelsByOutput = {{"speakers", 0.5}};
    return s;
}

} // namespace

TEST(StoredWallpaperSettings, WritesEverythingButTheFlagsKeptOutside) {
    WallpaperSettings settings = chosen();
    // Turned on over chosen(), so the comparison after the fetch fails if the row carries either
    // flag.
    settings.halloweenDecorationsEnabled = true;
    settings.isWallpaperHidden = true;
    auto row = PersistentWallpaperSettings(settings);
    EXPECT_EQ(row.performanceModeRawValue, "reduced");
    EXPECT_EQ(row.displayModeRawValue, "allScreens");
    EXPECT_EQ(row.performanceTestWorldEnabled, true);

    orvane::testing::StoreFixture f;
    auto store = f.open();
    store->mainContext().insert(row);
    store->save();
    auto read = store->fetchRows<PersistentWallpaperSettings>().at(0).wallpaperSettings();
    EXPECT_EQ(read, chosen()); // both flags read back off

    auto defaults = PersistentWallpaperSettings(WallpaperSettings{});
    EXPECT_EQ(defaults.displayModeRawValue, "mainScreen");
    EXPECT_EQ(defaults.performanceTestWorldEnabled, false);
    // Having no layouts is stored as an empty JSON object, which keeps it apart from the absent
    // attribute of a failed encoding.
    EXPECT_EQ(defaults.canvasLayoutsData, "{}");
    EXPECT_EQ(defaults.wallpaperSettings(), WallpaperSettings{});

    // A layout without a JSON form leaves the attribute absent; the row is made all the same.
    settings.canvasLayoutsByDisplay["DP-1"].centerX = std::numeric_limits<double>::quiet_NaN();
    auto unencodable = PersistentWallpaperSettings(settings);
    EXPECT_FALSE(unencodable.canvasLayoutsData);
    // One NaN costs the whole map: the layout of HDMI-1 goes with that of DP-1.
    EXPECT_TRUE(unencodable.wallpaperSettings().canvasLayoutsByDisplay.empty());
}

TEST(StoredWallpaperSettings, ReadingFallsBackOnWhatItDoesNotKnow) {
    struct Case {
        const char* what;
        // Changes the row after its conversion; expected makes the matching change to the
        // settings.
        std::function<void(PersistentWallpaperSettings&)> stored;
        std::function<void(WallpaperSettings&)> expected;
    };
    using Mode = WallpaperDisplayMode;
    std::vector<Case> cases{
        {"no display mode", [](auto& r) { r.displayModeRawValue.reset(); }, [](auto& s) { s.displayMode = Mode::mainScreen; }},
        {"display mode in other case", [](auto& r) { r.displayModeRawValue = "AllScreens"; },
         [](auto& s) { s.displayMode = Mode::mainScreen; }},
        {"performance mode in other case", [](auto& r) { r.performanceModeRawValue = "Reduced"; },
         [](auto& s) { s.performanceMode = WallpaperPerformanceMode::automatic; }},
        {"no test world flag", [](auto& r) { r.performanceTestWorldEnabled.reset(); },
         [](auto& s) { s.performanceTestWorldEnabled = false; }},
        {"out-of-range layout",
         [](auto& r) {
             // Each number is moved to the nearest bound, not refused: -0.5 becomes 0, 2 becomes
             // 1, 1.2 becomes 0.96, 4 columns become 12 and 90 rows become 40.
             r.canvasLayoutsData =
                 R"({"DP-1":{"centerX":-0.5,"centerY":2,"widthFraction":1.2,"gridColumns":4,"gridRows":90}})";
         },
         [](auto& s) { s.canvasLayoutsByDisplay = {{"DP-1", WallpaperCanvasLayout{0, 1, 0.96, 12, 40}}}; }},
        {"one layout without gridRows",
         [](auto& r) {
             // DP-1 is complete here, yet it is dropped together with DP-2: a missing key makes
             // the whole attribute unreadable, unlike a number out of range.
             r.canvasLayoutsData = R"({"DP-1":{"centerX":0.5,"centerY":0.5,"widthFraction":0.8,"gridColumns":20,"gridRows":20},)"
                                   R"("DP-2":{"centerX":0.5,"centerY":0.5,"widthFraction":0.8,"gridColumns":20}})";
         },
         [](auto& s) { s.canvasLayoutsByDisplay.clear(); }},
        {"layouts not JSON", [](auto& r) { r.canvasLayoutsData = "{"; }, [](auto& s) { s.canvasLayoutsByDisplay.clear(); }},
        {"a row from before the focus sound", [](auto& r) { r.focusSoundData.reset(); },
         [](auto& s) { s.focusSound = FocusSoundSettings{}; }},
        {"focus sound not a record", [](auto& r) { r.focusSoundData = "[1]"; },
         [](auto& s) { s.focusSound = FocusSoundSettings{}; }},
    };
    for (const auto& c : cases) {
        // Row and expectation are built anew for each case, so no change leaks into the next.
        auto row = PersistentWallpaperSettings(chosen());
        c.stored(row);
        WallpaperSettings expected = chosen();
        c.expected(expected);
        EXPECT_EQ(row.wallpaperSettings(), expected) << c.what;
    }
    // The focus sound cases compare with a default-built FocusSoundSettings and would pass
    // whatever its defaults were, so three of them are pinned here.
    EXPECT_FALSE(FocusSoundSettings{}.isEnabled);
    EXPECT_EQ(FocusSoundSettings{}.source, FocusSoundSource::noise);
    EXPECT_EQ(FocusSoundSettings{}.noiseKind, FocusSoundKind::forest);
}

} // namespace stored_wallpaper_test
