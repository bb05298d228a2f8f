/*
 * Checks textures at the level of bytes, pixel rectangles and tinted copies. The tint tests draw
 * sprites, look at the keys held by the image's TextureStorage, call releaseTintedCopies, and then
 * look at keys and pixels again. What survives a release depends on which Renderer objects still
 * hold a frame, so the lifetime of each renderer in these tests matters as much as what it draws.
 */
#include "SceneTestSupport.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/TextureImpl.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace texture_test {

using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

TEST(SceneTexture, PNGRoundTripAndFailures) {
    orvane::testing::TempDirectory dir;
    auto drawn = Texture::fromDrawing(3, 2, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr);
    });
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(drawn->writePNG(dir / "t.png"));
    auto loaded = Texture::fromPNG(dir / "t.png", FilteringMode::nearest);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), (Size{3, 2}));
    EXPECT_EQ(loaded->filteringMode(), FilteringMode::nearest);
    // The bytes are premultiplied RGBA: full red at alpha 0.5 is stored as about 128 in both byte
    // 0 and byte 3. Byte 7 is the alpha of the second pixel, which the drawing left clear.
    auto rgba = loaded->rgbaPixels();
    EXPECT_NEAR(rgba[0], 128, 1);
    EXPECT_NEAR(rgba[3], 128, 1);
    EXPECT_EQ(rgba[7], 0);

    EXPECT_EQ(Texture::fromPNG(dir / "missing.png"), nullptr);
    dir.write("broken.png", "not a png");
    EXPECT_EQ(Texture::fromPNG(dir / "broken.png"), nullptr);
    EXPECT_EQ(Texture::fromDrawing(0, 5, nullptr), nullptr);
    EXPECT_EQ(Texture::fromRGBA(2, 2, std::vector<std::uint8_t>(15)), nullptr) << "too few bytes";
}

TEST(SceneTexture, SubTexturesShareThePixelsOfTheirPart) {
    auto base = texture(4, 2, std::vector<Color>(8, Color::white()));
    auto right = base->subTexture(Rect(0.5, 0, 0.5, 1));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->size(), (Size{2, 2}));
    EXPECT_EQ(right->pixelRect(), Rect(2, 0, 2, 2));
    // In unit coordinates x runs from -1 to 0.5 and y from 0.5 to 3.5, which is clipped to 0 to
    // 0.5 and 0.5 to 1. On 4 × 2 pixels that is columns 0 and 1 of the top row.
    auto topLeft = base->subTexture(Rect(-1, 0.5, 1.5, 3));
    ASSERT_NE(topLeft, nullptr);
    EXPECT_EQ(topLeft->pixelRect(), Rect(0, 0, 2, 1)) << "clipped to the texture; unit y up, rows down";
    EXPECT_EQ(right->cairoSurface(), base->cairoSurface());
    EXPECT_EQ(base->subTexture(Rect(2, 2, 1, 1)), nullptr);
}

// A blend factor of 1 applies the colour in full. The 4 × 4 sprite is placed by its centre, so x =
// 2 covers units 0 to 4 and x = 6 covers 4 to 8.
SpriteNodePtr tintedSprite(const TexturePtr& texture, Color color, double x) {
    auto sprite = SpriteNode::make(texture, {4, 4});
    sprite->setPosition({x, 2});
    sprite->setColor(color);
    sprite->setColorBlendFactor(1);
    return sprite;
}

TEST(SceneTexture, TintedCopiesAllGoAtOnceAndTheNextFrameDrawsTheSame) {
    auto white = texture(1, 1, {Color::white()});
    auto gray = texture(1, 1, {{0.5, 0.5, 0.5, 1}});
    auto scene = makeScene(8, 4);
    scene->addChild(tintedSprite(white, {1, 0, 0, 1}, 2));
    scene->addChild(tintedSprite(gray, {0, 1, 0, 1}, 6));
    // render() uses a Renderer that is gone when it returns, so no live frame holds these copies
    // at the release.
    Image before = render(*scene, 8, 4);
    TextureStorage& whiteStorage = *white->impl().storage;
    TextureStorage& grayStorage = *gray->impl().storage;
    ASSERT_EQ(whiteStorage.tintKeys().size(), 1u);
    ASSERT_EQ(grayStorage.tintKeys().size(), 1u);
    {
        // Images gone before the release, with their copies or after a bake let them go, are
        // never reached by it.
        auto gone = texture(1, 1, {Color::white()});
        auto blue = makeScene(4, 4);
        blue->addChild(tintedSprite(gone, {0, 0, 1, 1}, 2));
        render(*blue, 4, 4);
        // Empties the storage by hand, so the next render has to make the blue copy a second time
        // before the texture goes.
        gone->impl().storage->dropTintsExcept({});
        render(*blue, 4, 4);
    }

    Texture::releaseTintedCopies();
    EXPECT_TRUE(whiteStorage.tintKeys().empty());
    EXPECT_TRUE(grayStorage.tintKeys().empty());
    Image after = render(*scene, 8, 4);
    EXPECT_TRUE(after.samePixels(before));
    EXPECT_EQ(after.at(1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(whiteStorage.tintKeys().size(), 1u) << "made again by the frame that draws it";
    Texture::releaseTintedCopies();
}

// A wallpaper that stays open and a preview that closed drew the same image in colours of their
// own: the preview's copies go, and so does a colour the wallpaper no longer draws, but the
// wallpaper keeps the very copy its frame shows.
TEST(SceneTexture, CopiesALiveFrameDrewStayTheRestGo) {
    auto shared = texture(1, 1, {Color::white()});
    TextureStorage& storage = *shared->impl().storage;
    auto keyOf = [](double r, double g, double b) { return *TextureStorage::tintKey(r, g, b); };
    auto wallpaper = makeScene(8, 4);
    auto tree = tintedSprite(shared, {0, 0, 1, 1}, 2);
    wallpaper->addChild(tree);
    // Something under a crop node draws it too.
    auto crop = CropNode::make();
    crop->addChild(tintedSprite(shared, {1, 1, 0, 1}, 6));
    wallpaper->addChild(crop);
    Renderer wallpaperRenderer;
    Image shown(8, 4);
    wallpaperRenderer.render(*wallpaper, shown.surface());
    tree->setColor({1, 0, 0, 1}); // blue is no longer drawn
    // The second frame replaces the first as what this renderer holds. Blue's copy stays in the
    // storage until the release.
    wallpaperRenderer.render(*wallpaper, shown.surface(), true);
    cairo_surface_t* red = storage.tinted(1, 0, 0);
    {
        auto preview = makeScene(4, 4);
        preview->addChild(tintedSprite(shared, {0, 1, 0, 1}, 2));
        Renderer previewRenderer;
        Image previewImage(4, 4);
        previewRenderer.render(*preview, previewImage.surface());
    }
    // Blue, yellow and red from the wallpaper and green from the preview, whose renderer has
    // already gone.
    ASSERT_EQ(storage.tintKeys().size(), 4u);

    Texture::releaseTintedCopies();
    EXPECT_EQ(storage.tintKeys(), (std::vector<std::uint64_t>{keyOf(1, 0, 0), keyOf(1, 1, 0)}));
    Image again(8, 4);
    Renderer fresh;
    fresh.render(*wallpaper, again.surface());
    EXPECT_TRUE(again.samePixels(shown));
    EXPECT_EQ(again.atFromBottom(1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(storage.tinted(1, 0, 0), red) << "the wallpaper's copy was not made again";
    EXPECT_EQ(storage.tintKeys().size(), 2u);

    // A renderer that let its frame go keeps nothing either.
    wallpaperRenderer.purge();
    // This renderer drew the wallpaper too, so both have to purge before red and yellow can go.
    fresh.purge();
    Texture::releaseTintedCopies();
    EXPECT_TRUE(storage.tintKeys().empty());
}

} // namespace texture_test
