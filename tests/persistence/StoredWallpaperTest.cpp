// The wallpaper row's conversions, exercised with records shaped as the model defines the
// wallpaper settings and their canvas layouts.

#include "StoreFixture.h"

#include "audio/FocusSoundSettings.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/schema/v3/WallpaperSettingsConversion.h"

#include <gtest/gtest.h>

using namespace orvane;
using platform::json::ObjectReader;
using platform::json::ObjectWriter;

namespace {

struct CanvasLayout {
    double centerX = 0.5;
    double centerY = 0.5;
    double widthFraction = 0.82;
    std::int64_t gridColumns = 20;
    std::int64_t gridRows = 20;
    bool operator==(const CanvasLayout&) const = default;

    static CanvasLayout fromJSON(const Json& json) {
        ObjectReader r(json, "CanvasLayout");
        return CanvasLayout{r.required<double>("centerX"), r.required<double>("centerY"),
                            r.required<double>("widthFraction"), r.required<std::int64_t>("gridColumns"),
                            r.required<std::int64_t>("gridRows")};
    }
    Json toJSON() const {
        return ObjectWriter("CanvasLayout")
            .set("centerX", centerX)
            .set("centerY", centerY)
            .set("widthFraction", widthFraction)
            .set("gridColumns", gridColumns)
            .set("gridRows", gridRows)
            .take();
    }
};

struct Settings {
    enum class PerformanceMode { automatic, reduced };
    enum class DisplayMode { allScreens, mainScreen };
    bool reduceMotion = false;
    bool halloweenDecorationsEnabled = false;
    bool completionEffectsEnabled = true;
    PerformanceMode performanceMode = PerformanceMode::automatic;
    DisplayMode displayMode = DisplayMode::mainScreen;
    bool isWallpaperHidden = false;
    bool performanceTestWorldEnabled = false;
    std::map<std::string, CanvasLayout> canvasLayoutsByDisplay;
    FocusSoundSettings focusSound;
    bool operator==(const Settings&) const = default;
};

Settings chosen() {
    Settings s;
    s.reduceMotion = true;
    s.completionEffectsEnabled = false;
    s.performanceMode = Settings::PerformanceMode::reduced;
    s.displayMode = Settings::DisplayMode::allScreens;
    s.performanceTestWorldEnabled = true;
    s.canvasLayoutsByDisplay = {{"DP-1", CanvasLayout{0.4, 0.6, 0.7, 24, 24}}, {"HDMI-1", CanvasLayout{}}};
    s.focusSound.isEnabled = true;
    s.focusSound.levelsByOutput = {{"speakers", 0.5}};
    return s;
}

} // namespace

TEST(StoredWallpaperSettings, WritesEverythingButTheFlagsKeptOutside) {
    Settings settings = chosen();
    settings.halloweenDecorationsEnabled = true;
    settings.isWallpaperHidden = true;
    auto row = PersistentWallpaperSettings::make(settings);
    EXPECT_EQ(row.performanceModeRawValue, "reduced");
    EXPECT_EQ(row.displayModeRawValue, "allScreens");
    EXPECT_EQ(row.performanceTestWorldEnabled, true);

    orvane::testing::StoreFixture f;
    auto store = f.open();
    store->mainContext().insert(row);
    store->save();
    auto read = store->fetchRows<PersistentWallpaperSettings>().at(0).wallpaperSettings<Settings>();
    EXPECT_EQ(read, chosen()); // both flags read back off

    auto defaults = PersistentWallpaperSettings::make(Settings{});
    EXPECT_EQ(defaults.displayModeRawValue, "mainScreen");
    EXPECT_EQ(defaults.performanceTestWorldEnabled, false);
    EXPECT_EQ(defaults.canvasLayoutsData, "{}");
    EXPECT_EQ(defaults.wallpaperSettings<Settings>(), Settings{});

    // A layout without a JSON form leaves the attribute absent; the row is made all the same.
    settings.canvasLayoutsByDisplay["DP-1"].centerX = std::numeric_limits<double>::quiet_NaN();
    auto unencodable = PersistentWallpaperSettings::make(settings);
    EXPECT_FALSE(unencodable.canvasLayoutsData);
    EXPECT_TRUE(unencodable.wallpaperSettings<Settings>().canvasLayoutsByDisplay.empty());
}

TEST(StoredWallpaperSettings, ReadingFallsBackOnWhatItDoesNotKnow) {
    struct Case {
        const char* what;
        std::function<void(PersistentWallpaperSettings&)> stored;
        std::function<void(Settings&)> expected;
    };
    using Mode = Settings::DisplayMode;
    std::vector<Case> cases{
        {"no display mode", [](auto& r) { r.displayModeRawValue.reset(); }, [](auto& s) { s.displayMode = Mode::mainScreen; }},
        {"display mode in other case", [](auto& r) { r.displayModeRawValue = "AllScreens"; },
         [](auto& s) { s.displayMode = Mode::mainScreen; }},
        {"performance mode in other case", [](auto& r) { r.performanceModeRawValue = "Reduced"; },
         [](auto& s) { s.performanceMode = Settings::PerformanceMode::automatic; }},
        {"no test world flag", [](auto& r) { r.performanceTestWorldEnabled.reset(); },
         [](auto& s) { s.performanceTestWorldEnabled = false; }},
        {"out-of-range layout",
         [](auto& r) {
             r.canvasLayoutsData =
                 R"({"DP-1":{"centerX":-0.5,"centerY":2,"widthFraction":1.2,"gridColumns":4,"gridRows":90}})";
         },
         [](auto& s) { s.canvasLayoutsByDisplay = {{"DP-1", CanvasLayout{0, 1, 0.96, 12, 40}}}; }},
        {"one layout without gridRows",
         [](auto& r) {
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
        auto row = PersistentWallpaperSettings::make(chosen());
        c.stored(row);
        Settings expected = chosen();
        c.expected(expected);
        EXPECT_EQ(row.wallpaperSettings<Settings>(), expected) << c.what;
    }
    EXPECT_FALSE(FocusSoundSettings{}.isEnabled);
    EXPECT_EQ(FocusSoundSettings{}.source, FocusSoundSource::noise);
    EXPECT_EQ(FocusSoundSettings{}.noiseKind, FocusSoundKind::forest);
}
