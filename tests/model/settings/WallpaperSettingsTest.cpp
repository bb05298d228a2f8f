/*
 * Checks the wallpaper settings: their defaults, JSON form, per-display canvas layouts and
 * equality. Reading is lenient about absence, as missing or null members take the default and
 * unknown keys are ignored, but strict about type and spelling. Layouts are clamped when read from
 * JSON and again when looked up for a display, because the map can also be filled directly.
 * Display names and mode strings are matched exactly.
 */
#include "model/settings/WallpaperSettings.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvane;
using platform::json::parse;

TEST(WallpaperSettings, EmptyObjectAndNullsReadAsTheDefault) {
    WallpaperSettings defaults;
    EXPECT_TRUE(defaults.completionEffectsEnabled);
    EXPECT_EQ(defaults.displayMode, WallpaperDisplayMode::mainScreen);
    EXPECT_EQ(defaults.performanceMode, WallpaperPerformanceMode::automatic);
    EXPECT_EQ(defaults.focusSound, FocusSoundSettings{});
    EXPECT_EQ(WallpaperSettings::fromJSON(parse("{}")), defaults);
    EXPECT_EQ(WallpaperSettings::fromJSON(parse(R"({"completionEffectsEnabled":null,"displayMode":null,
        "canvasLayoutsByDisplay":null,"focusSound":null,"unknown":[1]})")),
              defaults);
    // This setting defaults to true, so an explicit false must not be mistaken for an absent
    // value.
    EXPECT_FALSE(WallpaperSettings::fromJSON(parse(R"({"completionEffectsEnabled":false})")).completionEffectsEnabled);
}

TEST(WallpaperSettings, RoundTripsAllNineKeysInFieldOrder) {
    const std::string prefix =
        R"({"reduceMotion":false,"halloweenDecorationsEnabled":false,"completionEffectsEnabled":true,)"
        R"("performanceMode":"automatic","displayMode":"mainScreen","isWallpaperHidden":false,)"
        R"("performanceTestWorldEnabled":false,"canvasLayoutsByDisplay":{},"focusSound":{)";
    // Comparing text also fixes the key order. The prefix stops at the opening brace of
    // focusSound, so the order inside that object is left open here.
    EXPECT_EQ(platform::json::dump(WallpaperSettings{}.toJSON()).substr(0, prefix.size()), prefix);

    // Each member is moved away from its default, so one that was lost on the way would show up as
    // a difference.
    WallpaperSettings s;
    s.reduceMotion = s.halloweenDecorationsEnabled = s.isWallpaperHidden = s.performanceTestWorldEnabled = true;
    s.completionEffectsEnabled = false;
    s.performanceMode = WallpaperPerformanceMode::reduced;
    s.displayMode = WallpaperDisplayMode::allScreens;
    // These values lie within the limits; otherwise clamping on reading would break the comparison
    // below.
    s.canvasLayoutsByDisplay["display-2"] = {0.25, 0.75, 0.6, 14, 30};
    s.focusSound.isEnabled = true;
    s.focusSound.levelsByOutput["speakers"] = 0.4;
    EXPECT_EQ(WallpaperSettings::fromJSON(s.toJSON()), s);
}

TEST(WallpaperSettings, ReadingClampsLayoutsAndRefusesBadValues) {
    auto s = WallpaperSettings::fromJSON(parse(R"({"canvasLayoutsByDisplay":{"d1":
        {"centerX":-0.3,"centerY":1.7,"widthFraction":0.05,"gridColumns":8,"gridRows":60}}})"));
    // Each value is pulled to the nearest end of its range: the centre to 0 and 1, the width from
    // 0.05 up to 0.2, 8 columns up to 12 and 60 rows down to 40.
    EXPECT_EQ(s.canvasLayoutsByDisplay.at("d1"), (WallpaperCanvasLayout{0, 1, 0.2, 12, 40}));

    // Here leniency ends: a mode in the wrong case, a number or text in place of a boolean, an
    // array in place of an object, and a layout holding only one of its members are all refused.
    for (const char* text : {
             R"({"performanceMode":"Reduced"})",
             R"({"displayMode":"main"})",
             R"({"displayMode":1})",
             R"({"reduceMotion":"true"})",
             R"({"canvasLayoutsByDisplay":[]})",
             R"({"canvasLayoutsByDisplay":{"d1":{"centerX":0.5}}})",
             R"({"focusSound":{"isEnabled":1}})",
             R"({"focusSound":[]})",
         })
        EXPECT_THROW(WallpaperSettings::fromJSON(parse(text)), platform::json::DecodingError) << text;
}

TEST(WallpaperSettings, CanvasLayoutOfADisplay) {
    WallpaperSettings s;
    // An unknown display gets the standard layout and not an error.
    EXPECT_EQ(s.canvasLayout("unknown"), WallpaperCanvasLayout::standard());
    EXPECT_EQ(s.canvasLayout("unknown"), (WallpaperCanvasLayout{0.5, 0.5, 0.82, 20, 20}));
    // The map is written directly here, so the read must clamp on its own.
    s.canvasLayoutsByDisplay["wide"] = {0.5, 0.5, 1.0, 20, 20};
    s.canvasLayoutsByDisplay["Wide"] = {0.1, 0.2, 0.3, 13, 14};
    EXPECT_EQ(s.canvasLayout("wide").widthFraction, 0.96);
    // "wide" and "Wide" are separate displays, so this one keeps its own layout, while "WIDE"
    // matches neither.
    EXPECT_EQ(s.canvasLayout("Wide"), (WallpaperCanvasLayout{0.1, 0.2, 0.3, 13, 14}));
    EXPECT_EQ(s.canvasLayout("WIDE"), WallpaperCanvasLayout::standard());
    // The lookup above returned a clamped value, and clamped does the same for the stored map in
    // the settings it returns.
    EXPECT_EQ(s.clamped().canvasLayoutsByDisplay.at("wide").widthFraction, 0.96);
}

TEST(WallpaperSettings, EqualityComparesLayoutsByDisplay) {
    WallpaperSettings a, b;
    a.canvasLayoutsByDisplay["one"] = {0.4, 0.5, 0.7, 20, 20};
    a.canvasLayoutsByDisplay["two"] = {0.6, 0.5, 0.7, 16, 16};
    // Inserted in the opposite order to a; only the contents per display may count.
    b.canvasLayoutsByDisplay["two"] = {0.6, 0.5, 0.7, 16, 16};
    b.canvasLayoutsByDisplay["one"] = {0.4, 0.5, 0.7, 20, 20};
    EXPECT_EQ(a, b);
    b.canvasLayoutsByDisplay["two"].gridRows = 17;
    EXPECT_NE(a, b);
    // Brings both back to equal, so the next difference comes from the nested sound settings
    // alone.
    b = a;
    b.focusSound.noiseKind = FocusSoundKind::brown;
    EXPECT_NE(a, b);
}

TEST(WallpaperSettings, ModeStringsMatchExactly) {
    // Walks the full lists of modes so that each one survives the trip to text and back.
    for (auto mode : allWallpaperPerformanceModes) EXPECT_EQ(wallpaperPerformanceModeFromString(toString(mode)), mode);
    for (auto mode : allWallpaperDisplayModes) EXPECT_EQ(wallpaperDisplayModeFromString(toString(mode)), mode);
    EXPECT_EQ(toString(WallpaperDisplayMode::allScreens), "allScreens");
    EXPECT_EQ(toString(WallpaperPerformanceMode::reduced), "reduced");
    EXPECT_FALSE(wallpaperDisplayModeFromString("mainscreen"));
    EXPECT_FALSE(wallpaperPerformanceModeFromString(" automatic"));
}
