/*
 * Draws one sprite view under HalloweenArtModifier and again without it, to show that the saved
 * wallpaper settings choose between the normal and the variant image only below the modifier. The
 * images are solid blue and solid red, so the centre pixel alone tells which was drawn.
 */
#include "WallpaperTestSupport.h"

#include "platform/ui/ViewDriver.h"
#include "session/ControllerFixture.h"
#include "wallpaper/AssetSpriteView.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/HalloweenArt.h"
#include "world/dressing/HalloweenDecorations.h"

#include <gtest/gtest.h>

namespace halloween_art_test {

using namespace orvane;
using namespace orvane::testing;
namespace ui = orvane::platform::ui;

namespace {
struct HalloweenArt : ControllerFixture {};
} // namespace

TEST_F(HalloweenArt, FollowsTheWallpaperSettingsBelowTheModifier) {
    ResourceFolder resources;
    // Purged before the images are written and again at the end, so nothing cached under these
    // asset names passes between tests.
    ForestRenderingCacheCoordinator::purgeAll();
    const auto& [normal, variant] = *HalloweenDecorations::assetSubstitutions().begin();
    resources.writeImage(normal, 40, 40, {0, 0, 1, 1});
    resources.writeImage(variant, 40, 40, {1, 0, 0, 1});
    launch();

    ui::ViewDriver driver(HalloweenArtModifier{c(), AssetSpriteView{normal, 40}}, {100, 100},
                          ui::Environment{}.withRunLoop(engine.loop));
    EXPECT_EQ(driver.pixel({50, 50}).b, 1);
    WallpaperSettings settings = c().wallpaperSettings().get();
    settings.halloweenDecorationsEnabled = true;
    ASSERT_TRUE(c().saveWallpaperSettings(settings));
    // The same driver is read again, so the saved setting has to reach a view that is already
    // built.
    EXPECT_EQ(driver.pixel({50, 50}).r, 1);

    // Outside the modifier the value is off.
    ui::ViewDriver outside(ui::View(AssetSpriteView{normal, 40}), {100, 100});
    EXPECT_EQ(outside.pixel({50, 50}).b, 1);
    ForestRenderingCacheCoordinator::purgeAll();
}

} // namespace halloween_art_test
