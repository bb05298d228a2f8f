/*
 * Checks the way from an asset path to a picture on screen. assetResourceURL finds the file,
 * loadImage scales it down to a size class and shares it through a cache, and AssetSpriteView
 * draws it, as its Halloween variant where that is asked for and present. The tests write small
 * images of one colour, so a single pixel tells which file was read. The caches belong to the
 * whole program, so the fixture purges them around each test.
 */
#include "WallpaperTestSupport.h"

#include "platform/system/SystemEvents.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/ViewDriver.h"
#include "wallpaper/AssetImageSource.h"
#include "wallpaper/AssetSpriteView.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/HalloweenArt.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "world/dressing/HalloweenDecorations.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <limits>

namespace asset_images_test {

using namespace orvane;
using namespace orvane::testing;
namespace ui = orvane::platform::ui;
using platform::scene::Color;

namespace {

struct AssetImages : ::testing::Test {
    ResourceFolder resources;
    // Cached pictures outlive a test, so without the purge the counts below would depend on what
    // ran before.
    void SetUp() override { ForestRenderingCacheCoordinator::purgeAll(); }
    void TearDown() override { ForestRenderingCacheCoordinator::purgeAll(); }

    // The colour in the middle of an asset view shown in a 100 × 100 window.
    ui::RGBA middleOf(AssetSpriteView view, bool halloween, double scale = 1) {
        ui::ViewDriver driver(ui::View(view).environment<HalloweenArtKey>(halloween).environment<ui::DisplayScaleKey>(scale),
                              {100, 100});
        return driver.pixel({50, 50});
    }
};

bool near(const ui::RGBA& c, double r, double g, double b, double a = 1) {
    // A tolerance of 0.02 is about 5 of 255 steps, enough for a half stored in 8 bits.
    auto close = [](double x, double y) { return std::abs(x - y) < 0.02; };
    return close(c.r, r) && close(c.g, g) && close(c.b, b) && close(c.a, a);
}

} // namespace

TEST(AssetThumbnails, NeedsAreRoundedUpToSizeClasses) {
    struct Case {
        double width, scale;
        int size;
    };
    // Width times scale is the need in pixels, rounded up to 128, 256 or 512: 64 × 2 = 128 just
    // fits, 64.1 × 2 = 128.2 takes 256. A need of 600 is kept as it is, and a huge one stops at
    // the largest texture side. Zero, negative and NaN widths get the smallest class.
    for (Case c : std::vector<Case>{{40, 1, 128},  {100, 2, 256}, {200, 2, 512}, {300, 2, 600}, {64, 2, 128},
                                    {64.1, 2, 256}, {40, 0.5, 128}, {0, 2, 128},  {-5, 1, 128}, {NAN, 2, 128},
                                    {1e12, 2, platform::scene::Texture::maxSide}}) {
        EXPECT_EQ(AssetSpriteView::thumbnailSize(c.width, c.scale), c.size) << c.width << " @" << c.scale;
    }
}

TEST(AssetThumbnails, ADecodedImageCostsFourBytesAPixel) {
    EXPECT_EQ(decodedImageCost(1000, 800), 3'200'000u);
    // A side of less than one pixel counts as none; multiplied out as it stands it would cost
    // 1600.
    EXPECT_EQ(decodedImageCost(0.5, 800), 0u);
    // A product too large for 64 bits stays at the maximum instead of wrapping to a small cost.
    EXPECT_EQ(decodedImageCost(1e20, 1e20), std::numeric_limits<std::uint64_t>::max());
}

TEST_F(AssetImages, ThumbnailsAreScaledDownOnceAndShared) {
    resources.writeImage("assets/test/oak.png", 1000, 800, {0.2, 0.5, 0.3, 1});
    // 60 × 2 = 120 and 64 × 2 = 128 both fall in class 128, so the second call gets the first
    // one's texture.
    auto at60 = AssetSpriteView::loadImage("assets/test/oak.png", 60, 2);
    auto at64 = AssetSpriteView::loadImage("assets/test/oak.png", 64, 2);
    ASSERT_TRUE(at60);
    EXPECT_EQ(at60, at64);
    EXPECT_EQ(at60->pixelWidth(), 128);
    // 800 × 128 / 1000 = 102.4, taken as 102.
    EXPECT_EQ(at60->pixelHeight(), 102);
    EXPECT_EQ(AssetSpriteView::imageCache().count(), 1u);
    EXPECT_TRUE(AssetSpriteView::imageCache().contains("thumbnail:assets/test/oak.png#128"));
    EXPECT_EQ(AssetSpriteView::imageCache().totalCost(), 128u * 102 * 4);

    // Never enlarged: a small image keeps its pixels in a large class.
    resources.writeImage("assets/test/sprout.png", 90, 60, {0.2, 0.5, 0.3, 1});
    auto sprout = AssetSpriteView::loadImage("assets/test/sprout.png", 200, 2);
    ASSERT_TRUE(sprout);
    EXPECT_EQ(sprout->pixelWidth(), 90);
    // The key names the class asked for, 200 × 2 = 400 rounded up to 512, and not the 90 pixels
    // the picture really has.
    EXPECT_TRUE(AssetSpriteView::imageCache().contains("thumbnail:assets/test/sprout.png#512"));

    // A missing image caches nothing, so the next evaluation tries again.
    EXPECT_FALSE(AssetSpriteView::loadImage("assets/test/missing.png", 60, 2));
    EXPECT_EQ(AssetSpriteView::imageCache().count(), 2u);
}

// A memory warning empties the cache, but a picture still on screen is taken back as it is at
// the next build of its view, not decoded again; one that nothing shows any more is.
TEST_F(AssetImages, APictureStillShownOutlivesAPurgeOfTheCache) {
    auto green = [](const platform::scene::TexturePtr& t) {
        cairo_surface_t* s = t->cairoSurface();
        // Cairo may still hold drawing back, so it is flushed before the bytes are read directly.
        cairo_surface_flush(s);
        // The middle pixel: half the height times the stride, which is the length of a row in
        // bytes and may exceed width × 4, then half the width times 4 bytes.
        const auto* p = cairo_image_surface_get_data(s) + (t->pixelHeight() / 2) * cairo_image_surface_get_stride(s) + t->pixelWidth() / 2 * 4;
        return int(p[1]);  // BGRA: green
    };
    resources.writeImage("assets/test/oak.png", 400, 400, {0, 1, 0, 1});
    // Shown by a view, which holds the thumbnail while it is up.
    auto view = std::make_unique<ui::ViewDriver>(
        ui::View(AssetSpriteView{"assets/test/oak.png", 60, 1}).environment<ui::DisplayScaleKey>(2.0), ui::Size{100, 100});
    view->update();
    auto shown = AssetSpriteView::loadImage("assets/test/oak.png", 60, 2);
    ASSERT_TRUE(shown);
    const auto* address = shown.get();
    // Only the address is kept, so the view alone holds the picture through the purge. While it
    // does, no other texture can have that address, so an equal address below means the same
    // object.
    shown.reset();
    // The file changes behind the program's back: what a decode would read now is black.
    resources.writeImage("assets/test/oak.png", 400, 400, {0, 0, 0, 1});
    ForestRenderingCacheCoordinator::purgeAll();
    EXPECT_EQ(AssetSpriteView::imageCache().count(), 0u);
    auto again = AssetSpriteView::loadImage("assets/test/oak.png", 60, 2);
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(green(again), 255);
    EXPECT_TRUE(AssetSpriteView::imageCache().contains("thumbnail:assets/test/oak.png#128"));

    view.reset();
    // The view and this pointer both have to go before the purge; either would keep the old green
    // picture alive, and the load below would find it again.
    again.reset();
    ForestRenderingCacheCoordinator::purgeAll();
    auto decoded = AssetSpriteView::loadImage("assets/test/oak.png", 60, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(green(decoded), 0);
}

TEST_F(AssetImages, FilesAreFoundInTheResourceFolderItsProgramFolderOrByName) {
    auto plain = resources.writeImage("assets/a/plain.png", 4, 4, {1, 0, 0, 1});
    auto program = resources.writeImage("Kestrune/assets/a/program.png", 4, 4, {1, 0, 0, 1});
    auto byName = resources.writeImage("loose.png", 4, 4, {1, 0, 0, 1});
    auto inResources = resources.writeImage("Resources/sounds-and-art.png", 4, 4, {1, 0, 0, 1});
    // Four places in turn: the path under the resource folder, the same path under the program's
    // folder, then the bare file name in the resource folder and in its Resources folder. For the
    // last two the folders named in the path need not exist.
    EXPECT_EQ(assetResourceURL("assets/a/plain.png"), plain);
    EXPECT_EQ(assetResourceURL("assets/a/program.png"), program);
    EXPECT_EQ(assetResourceURL("assets/elsewhere/loose.png"), byName);
    EXPECT_EQ(assetResourceURL("assets/x/sounds-and-art.png"), inResources);
    EXPECT_FALSE(assetResourceURL("assets/a/none.png"));
    EXPECT_FALSE(assetResourceURL("assets/a"));  // a folder is not an image
    EXPECT_TRUE(assetImageSource("assets/a/plain.png"));
    EXPECT_FALSE(assetImageSource("assets/a/none.png"));
}

TEST_F(AssetImages, PathsThatLeaveTheResourceFolderFindNothing) {
    // A theme file anyone can place among the resources names these paths. The program's folder
    // is R here, with a real image just outside it.
    auto secret = resources.writeImage("secret.png", 4, 4, {1, 0, 0, 1});
    resources.writeImage("R/assets/oak.png", 4, 4, {1, 0, 0, 1});
    platform::paths::setResourceDirectory(resources.path() / "R");
    // Proves that the new folder works, so the misses below come from the paths themselves.
    ASSERT_TRUE(assetResourceURL("assets/oak.png"));
    // An absolute path outside, one that climbs out at once, and one where the first ".." only
    // cancels "assets" and the second leaves R. An absolute path finds nothing even when it points
    // inside R, and neither does an empty one.
    for (const std::string& path : std::vector<std::string>{secret.string(), "../secret.png", "assets/../../secret.png",
                                                            (resources.path() / "R/assets/oak.png").string(), ""}) {
        EXPECT_FALSE(assetResourceURL(path)) << path;
        EXPECT_FALSE(AssetSpriteView::loadImage(path, 40, 1)) << path;
    }
}

TEST_F(AssetImages, TheViewShowsTheHalloweenVariantOnlyWhenAskedAndPresent) {
    // Takes the first pair of the real substitution table, so the test names no particular asset.
    const auto& [normal, variant] = *HalloweenDecorations::assetSubstitutions().begin();
    resources.writeImage(normal, 40, 40, {0, 0, 1, 1});
    resources.writeImage(variant, 40, 40, {1, 0.5, 0, 1});
    resources.writeImage("assets/test/no-variant.png", 40, 40, {0, 1, 0, 1});

    // Blue is the normal file, orange its variant, and green an image without one, which is shown
    // unchanged even when Halloween is on.
    EXPECT_TRUE(near(middleOf({normal, 40}, false), 0, 0, 1));
    EXPECT_TRUE(near(middleOf({normal, 40}, true), 1, 0.5, 0));
    EXPECT_TRUE(near(middleOf({"assets/test/no-variant.png", 40}, true), 0, 1, 0));
    // Both variants sit in the cache side by side.
    EXPECT_EQ(AssetSpriteView::imageCache().count(), 3u);
}

TEST_F(AssetImages, TheViewIsItsWidthWideInItsImagesProportions) {
    resources.writeImage("assets/test/wide.png", 200, 100, {0, 0, 1, 1});
    ui::ViewDriver driver(ui::View(AssetSpriteView{"assets/test/wide.png", 60, 0.5}), {100, 100});
    auto canvas = driver.findAll([](const ui::Node& n) { return n.kind() == ui::NodeKind::canvas; });
    ASSERT_EQ(canvas.size(), 1u);
    EXPECT_EQ(canvas[0].frame().width, 60);
    // 100 × 60 / 200 = 30: the width is given and the height follows from the image.
    EXPECT_EQ(canvas[0].frame().height, 30);
    // The third value of the view is its opacity. The colour is read back unmultiplied, so blue
    // stays 1 at alpha 0.5.
    EXPECT_TRUE(near(driver.pixel({50, 50}), 0, 0, 1, 0.5));

    // A missing image is a transparent square of the same width.
    ui::ViewDriver missing(ui::View(AssetSpriteView{"assets/test/missing.png", 60}), {100, 100});
    EXPECT_TRUE(missing.findAll([](const ui::Node& n) { return n.kind() == ui::NodeKind::canvas; }).empty());
    // Nothing is drawn, but a node of 60 × 60 keeps the place, so the layout around a missing
    // image does not collapse.
    EXPECT_FALSE(missing.findAll([](const ui::Node& n) { return n.frame().width == 60 && n.frame().height == 60; }).empty());
    EXPECT_TRUE(near(missing.pixel({50, 50}), 0, 0, 0, 0));
}

TEST_F(AssetImages, MemoryPressureEmptiesEveryCache) {
    platform::system::SystemEvents events;
    ForestRenderingCacheCoordinator::shared().watch(events);
    auto texture = platform::scene::Texture::fromDrawing(2, 2, nullptr);
    std::vector<TextureCache*> caches = {&AssetSpriteView::imageCache(), &ForestSceneCaches::assets(),
                                         &ForestSceneCaches::gradients(), &ForestSceneCaches::vignettes(),
                                         &ForestSceneCaches::contactMasks(), &ForestSceneCaches::sunRays()};
    // The cost is 2 × 2 pixels of 4 bytes. The test holds the texture too, so the counts below
    // speak of the cache entries and not of the texture's life.
    for (auto* cache : caches) cache->setObject("entry", texture, 16);
    events.memoryPressure.emit(platform::system::MemoryPressure::critical);
    // Read right after the event, with no loop run in between, so the caches have to be emptied
    // within emit.
    for (auto* cache : caches) EXPECT_EQ(cache->count(), 0u) << cache->name();
}

} // namespace asset_images_test
