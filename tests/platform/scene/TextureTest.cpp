#include "SceneTestSupport.h"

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
    auto topLeft = base->subTexture(Rect(-1, 0.5, 1.5, 3));
    ASSERT_NE(topLeft, nullptr);
    EXPECT_EQ(topLeft->pixelRect(), Rect(0, 0, 2, 1)) << "clipped to the texture; unit y up, rows down";
    EXPECT_EQ(right->cairoSurface(), base->cairoSurface());
    EXPECT_EQ(base->subTexture(Rect(2, 2, 1, 1)), nullptr);
}

} // namespace texture_test
