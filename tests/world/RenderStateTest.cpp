/*
 * Checks the curve from planned minutes to a tree width factor, and the equality of the wallpaper
 * render state. The first test feeds a table of minutes through the width function, then tries
 * values outside the curve. The second fills one base state, applies a single change to a fresh
 * copy at a time and expects the copy to differ, so a field left out of the comparison shows up by
 * name.
 */
#include "world/render/TreeWidthScale.h"
#include "world/render/WallpaperRenderState.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace render_state_test {

using namespace orvane;

TEST(TreeWidthScale, FollowsThePlannedMinutes) {
    struct Case {
        double minutes, factor;
    };
    // The function takes seconds, hence the factor 60. Between table points the factor runs in a
    // straight line: 50 minutes is a third of the way from 45 to 60, so 1.04 + 0.11 / 3 = 1.0767.
    // The ends are flat.
    for (const auto& c : std::vector<Case>{{0, 0.90},    {25, 0.90},   {30, 0.935}, {35, 0.97},  {45, 1.04},
                                           {50, 1.0767}, {60, 1.15},   {75, 1.1625}, {90, 1.175}, {120, 1.20},
                                           {150, 1.25},  {180, 1.30},  {240, 1.30}, {1e9, 1.30}})
        EXPECT_NEAR(treeWidthScale(c.minutes * 60), c.factor, 1e-4) << c.minutes << " minutes";
    // Points on the table are exact, not approached.
    EXPECT_EQ(treeWidthScale(45 * 60), 1.04);
    EXPECT_EQ(treeWidthScale(180 * 60), 1.30);
    // NaN compares false with every bound, so its result depends on how the limits are written; it
    // has to land on the low end like negative input.
    EXPECT_EQ(treeWidthScale(-1), 0.90);
    EXPECT_EQ(treeWidthScale(std::numeric_limits<double>::quiet_NaN()), 0.90);
    EXPECT_EQ(treeWidthScale(std::numeric_limits<double>::infinity()), 1.30);
    EXPECT_EQ(treeWidthScale(-std::numeric_limits<double>::infinity()), 0.90);
}

TEST(WallpaperRenderState, EveryFieldTakesPartInEquality) {
    // The optional preview and effect are filled in because the changes below write through them,
    // or remove them.
    WallpaperRenderState base;
    base.objects.push_back(WorldObject{});
    base.preview = WallpaperTreePreview{"woodland-clearing/tree-001", 0.2, 0.3, "oak", 0.5, false, 1500,
                                        "woodland-clearing"};
    base.completionEffect = WallpaperCompletionEffect{};
    base.forestLayoutID = "woodland-clearing";

    using Change = std::function<void(WallpaperRenderState&)>;
    // A new field of the state needs an entry here, or its part in equality goes untested. An
    // override holding an empty list must differ from no override at all.
    const std::vector<std::pair<const char*, Change>> changes{
        {"object", [](auto& s) { s.objects[0].positionX = 0.5; }},
        {"object count", [](auto& s) { s.objects.push_back(WorldObject{}); }},
        {"preview progress", [](auto& s) { s.preview->progress = 0.51; }},
        {"preview placement absent", [](auto& s) { s.preview->placementId.reset(); }},
        {"preview paused", [](auto& s) { s.preview->isPaused = true; }},
        {"preview absent", [](auto& s) { s.preview.reset(); }},
        {"effect id", [](auto& s) { s.completionEffect->id = platform::UUID::random(); }},
        {"effect start", [](auto& s) { s.completionEffect->startedAt += 1; }},
        {"effect absent", [](auto& s) { s.completionEffect.reset(); }},
        {"throttled", [](auto& s) { s.isRenderingThrottled = true; }},
        {"settings", [](auto& s) { s.wallpaperSettings.reduceMotion = true; }},
        {"system reduce motion", [](auto& s) { s.systemReduceMotionEnabled = true; }},
        {"theme", [](auto& s) { s.theme.id = "other"; }},
        {"layout rows", [](auto& s) { s.canvasLayout.gridRows = 21; }},
        {"layout centre", [](auto& s) { s.canvasLayout.centerX = 0.5000001; }},
        {"forest index", [](auto& s) { s.forestIndex = 1; }},
        {"layout id", [](auto& s) { s.forestLayoutID = "winding-path"; }},
        {"tree count", [](auto& s) { s.forestTreeCount = 1; }},
        {"focus", [](auto& s) { s.isFocusActive = true; }},
        {"placement map", [](auto& s) { s.showsPlacementMap = true; }},
        {"empty slot override", [](auto& s) { s.treeSlotsOverride.emplace(); }},
        {"edge inset 0.04", [](auto& s) { s.treeEdgeInsetOverride = 0.04; }},
        {"forced standard layout", [](auto& s) { s.forcesStandardCanvasLayout = true; }},
    };
    for (const auto& [name, change] : changes) {
        // A new copy per change keeps an earlier difference from hiding a field that equality
        // skips.
        auto other = base;
        EXPECT_EQ(other, base) << name;
        change(other);
        EXPECT_NE(other, base) << name;
    }
    // Equal slot overrides compare point by point.
    auto a = base, b = base;
    // Two separately built lists: equal content has to be enough.
    a.treeSlotsOverride = std::vector<ForestSpawnPoint>{ForestSpawnPoint{}};
    b.treeSlotsOverride = std::vector<ForestSpawnPoint>{ForestSpawnPoint{}};
    EXPECT_EQ(a, b);
    b.treeSlotsOverride->front().radius = 0.05;
    EXPECT_NE(a, b);
}

} // namespace render_state_test
