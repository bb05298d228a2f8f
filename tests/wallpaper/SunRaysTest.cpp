// The two light shafts: where they lie on a screen, their shared textures, how bright they are
// against the sky, and the layer with its pollen.

#include "WallpaperTestSupport.h"

#include "platform/runloop/ManualRunLoop.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"
#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/textures/ForestWallpaperSunRay.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <gtest/gtest.h>

namespace sun_rays_test {

using namespace orvane;
using namespace orvane::testing;
using platform::scene::Color;
using platform::scene::Size;
using Textures = ForestWallpaperTextures;

namespace {

// Relies on the order of the list: the main ray comes first and the secondary one second, as the
// keys and ray ids below also expect.
const ForestWallpaperSunRaySpec& mainRay() { return ForestWallpaperSunRaySpec::all()[0]; }

struct SunRayTextures : ::testing::Test {
    // The texture caches are shared by the whole process, so they are emptied before and after
    // each test; otherwise the count and cost checks would include textures left by others.
    void SetUp() override { ForestRenderingCacheCoordinator::purgeAll(); }
    void TearDown() override { ForestRenderingCacheCoordinator::purgeAll(); }
};

// The key must be present and hold a number, since the result is unwrapped without a check.
double number(const scene::Node& node, const char* key) { return node.userValue(key)->number().value(); }

} // namespace

TEST(SunRayLayout, TheMainRayOnA1440By900Screen) {
    // The ray overshoots the screen by 6% of its height at both ends: 900 × 1.06 = 954 at the top
    // and -54 at the bottom, 1008 in all. The frame is the box around the slanted shaft. Its left
    // edge is the top centre less half the top width, 144 - 33.75 = 110.25, and its right edge the
    // bottom centre plus half the bottom width, 395.32 + 90 = 485.32, which gives the width of
    // 375.07.
    ForestWallpaperSunRayLayout ray(mainRay(), {1440, 900});
    EXPECT_NEAR(ray.frame.minX(), 110.25, 0.005);
    EXPECT_NEAR(ray.frame.minY(), -54, 1e-9);
    EXPECT_NEAR(ray.frame.width(), 375.07, 0.005);
    EXPECT_NEAR(ray.frame.height(), 1008, 1e-9);
    EXPECT_NEAR(ray.topCenter.x, 144, 1e-9);
    EXPECT_NEAR(ray.topCenter.y, 954, 1e-9);
    EXPECT_NEAR(ray.bottomCenter.x, 395.32, 0.005);
    EXPECT_NEAR(ray.bottomCenter.y, -54, 1e-9);
    EXPECT_EQ(ray.topWidth, 67.5);
    EXPECT_EQ(ray.bottomWidth, 180);
    EXPECT_NEAR(ray.topSafeFade, 63, 1e-9);
}

TEST(SunRayLayout, TheFadeInStaysBetween60And80Points) {
    // The fade is 7% of the height, held between the two limits: 500 gives 35 and is raised to 60,
    // 900 gives 63, 1080 gives 75.6, and 2160 gives 151.2 and is cut to 80.
    for (auto [height, fade] : std::vector<std::pair<double, double>>{{500, 60}, {900, 63}, {1080, 75.6}, {2160, 80}})
        EXPECT_NEAR(ForestWallpaperSunRayLayout(mainRay(), {1000, height}).topSafeFade, fade, 1e-9) << height;
}

TEST_F(SunRayTextures, ScenesOfOneHeightShareTheirRays) {
    // The number matches the fade as a share of the height, counted in the texture's 1,024 rows:
    // 63 / 900 × 1024 is about 72, and at 1440 points 80 / 1440 × 1024 is about 57. Width does not
    // enter the key.
    EXPECT_EQ(Textures::sunRayKey(mainRay(), {1440, 900}), "sun-ray:main:72");
    EXPECT_EQ(Textures::sunRayKey(mainRay(), {2560, 1440}), "sun-ray:main:57");
    EXPECT_EQ(Textures::sunRayKey(ForestWallpaperSunRaySpec::all()[1], {1440, 900}), "sun-ray:secondary:72");
    // Degenerate heights count as one point.
    EXPECT_EQ(Textures::sunRayKey(mainRay(), {100, 0}), Textures::sunRayKey(mainRay(), {100, 1}));

    auto narrow = Textures::sunRayTexture(mainRay(), {1440, 900});
    // Compares pointers: a wider screen of the same height must get the very same texture object,
    // not an equal copy.
    EXPECT_EQ(Textures::sunRayTexture(mainRay(), {2000, 900}), narrow);
    EXPECT_NE(Textures::sunRayTexture(mainRay(), {1440, 1440}), narrow);
    EXPECT_EQ(ForestSceneCaches::sunRays().count(), 2u);
    // The cost is the size in bytes, 256 × 1024 pixels at four bytes each, which makes 1,048,576
    // for one texture.
    EXPECT_EQ(ForestSceneCaches::sunRays().totalCost(), 2u * 1048576);
}

TEST_F(SunRayTextures, ARayHasNoHardEdge) {
    auto ray = Textures::sunRayTexture(mainRay(), {1920, 1080});
    ASSERT_EQ(ray->size(), (Size{256, 1024}));
    auto pixels = ray->rgbaPixels();
    // Rows are 256 pixels wide with four bytes to a pixel, and alpha is the last of the four.
    auto alpha = [&](int x, int y) { return pixels[(std::size_t(y) * 256 + x) * 4 + 3]; };
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(alpha(x, 0), 0);
        EXPECT_EQ(alpha(x, 1023), 0);
    }
    int brightest = 0;
    for (int y = 0; y < 1024; ++y) {
        EXPECT_EQ(alpha(0, y), 0);
        EXPECT_EQ(alpha(255, y), 0);
        for (int x = 0; x < 256; ++x) brightest = std::max(brightest, int(alpha(x, y)));
    }
    // The texture uses the full alpha range; how bright a ray looks is set later by its sprite's
    // alpha.
    EXPECT_EQ(brightest, 255);
}

TEST(SunRayLight, IntensityAlongTheRay) {
    // Positions along the ray are shares of the screen height, with 0 at the top edge, so the
    // 63-point fade becomes 0.07. The overshoot above the screen is negative and stays dark, and
    // the ray ends at 1.06, below the bottom edge.
    double fade = 63.0 / 900;
    EXPECT_EQ(Textures::sunRayIntensity(0, fade), 0);
    EXPECT_EQ(Textures::sunRayIntensity(-0.03, fade), 0);
    EXPECT_EQ(Textures::sunRayIntensity(1.06, fade), 0);
    EXPECT_NEAR(Textures::sunRayIntensity(fade / 2, fade), 0.5, 1e-12);
    EXPECT_EQ(Textures::sunRayIntensity(0.2, fade), 1);
    EXPECT_NEAR(Textures::sunRayIntensity(0.65, fade), 0.55, 1e-12);
    // Just inside the end the light is already near zero, so the cut at 1.06 leaves no visible
    // step.
    EXPECT_NEAR(Textures::sunRayIntensity(1.06 - 1e-9, fade), 0, 1e-6);
    EXPECT_EQ(Textures::sunRayCrossSection(1), 0);
    EXPECT_EQ(Textures::sunRayCrossSection(0), 1);
}

TEST(SunRayLight, ThePeakAlphaLiftsTheSkyByTheTarget) {
    Color sky = ForestWallpaperScene::color("#202B24");
    // No lift wanted (or a darkening asked for): next to nothing.
    EXPECT_LT(Textures::sunRayPeakAlpha(sky, 0), 1e-9);
    // A negative target is treated as zero, hence the exact equality.
    EXPECT_EQ(Textures::sunRayPeakAlpha(sky, -0.5), Textures::sunRayPeakAlpha(sky, 0));

    double alpha = Textures::sunRayPeakAlpha(sky, 0.3);
    const Color& tint = ForestSceneColors::sunRayTint();
    // Screen blending: the light fills a share of what is missing to full. A base of 0.2 under
    // light 1 at alpha 0.1 becomes 0.2 + 0.8 × 0.1 = 0.28.
    auto screened = [&](double base, double light) { return base + (1 - base) * alpha * light; };
    Color lit{screened(sky.red, tint.red), screened(sky.green, tint.green), screened(sky.blue, tint.blue), 1};
    // The target is relative to the sky's own luminance, so 0.3 asks for 1.3 times that value and
    // not for 0.3 more.
    EXPECT_NEAR(Textures::relativeLuminance(lit), 1.3 * Textures::relativeLuminance(sky), 1e-8);
    // White cannot be lifted: the alpha stops just short of full.
    double most = Textures::sunRayPeakAlpha(Color::white(), 0.3);
    EXPECT_LT(most, 1);
    EXPECT_GT(most, 0.999999);
}

TEST(SunRayLayer, TwoRaysThenEightLinkedAndFourAmbientMotes) {
    platform::ManualRunLoop loop;
    auto forest = ForestWallpaperScene::make({1440, 900}, loop);
    Color sky = ForestWallpaperScene::color("#202B24");
    forest->addSunRayLayer(sky);
    const auto& nodes = forest->children();
    // Two rays, eight linked motes and four ambient ones; the index ranges below depend on this
    // order.
    ASSERT_EQ(nodes.size(), 14u);

    for (std::size_t i = 0; i < 2; ++i) {
        auto ray = std::dynamic_pointer_cast<scene::SpriteNode>(nodes[i]);
        const ForestWallpaperSunRaySpec& spec = ForestWallpaperSunRaySpec::all()[i];
        ForestWallpaperSunRayLayout layout(spec, {1440, 900});
        ASSERT_TRUE(ray);
        EXPECT_EQ(ray->name(), "sun-ray");
        EXPECT_EQ(*ray->userValue("rayID")->string(), spec.id);
        EXPECT_EQ(ray->position(), layout.frame.center());
        EXPECT_EQ(ray->size(), layout.frame.size);
        EXPECT_EQ(ray->blendMode(), scene::BlendMode::screen);
        EXPECT_EQ(ray->zPosition(), 0.8);
        EXPECT_EQ(ray->colorBlendFactor(), 1);
        // The texture is shared between skies, so the brightness that suits this sky is carried by
        // the sprite's alpha.
        EXPECT_EQ(ray->alpha(), Textures::sunRayPeakAlpha(sky, spec.targetLuminanceDelta));
        EXPECT_EQ(number(*ray, "peakAlpha"), ray->alpha());
        EXPECT_NEAR(number(*ray, "topSafeFade"), 63, 1e-9);
        EXPECT_EQ(number(*ray, "bottomCenterX"), layout.bottomCenter.x);
    }
    // The main ray outshines the secondary one.
    EXPECT_GT(nodes[0]->alpha(), nodes[1]->alpha());

    // The dimmest a linked mote may be: 0.08 plus 0.12 times the ray's strength at 0.55 of the way
    // from its axis to its edge. On the axis the strength is 1, which gives the upper limit of
    // 0.2.
    double lowest = 0.08 + 0.12 * Textures::sunRayCrossSection(0.55);
    for (std::size_t i = 2; i < 14; ++i) {
        const auto& mote = *nodes[i];
        bool linked = i < 10;
        EXPECT_EQ(mote.name(), "pollen");
        EXPECT_EQ(mote.zPosition(), 0.9);
        EXPECT_EQ(*mote.userValue("lightingRole")->string(), linked ? "linked" : "ambient");
        if (linked) {
            // Indices 2 to 6 are the five motes of the main ray, and 7 to 9 the three of the
            // secondary one.
            EXPECT_EQ(*mote.userValue("rayID")->string(), i < 7 ? "main" : "secondary");
            EXPECT_GE(mote.alpha(), lowest);
            EXPECT_LE(mote.alpha(), 0.2);
            EXPECT_GE(mote.position().y, 0.30 * 900 - 1e-9);
            EXPECT_LE(mote.position().y, 0.88 * 900 + 1e-9);
        } else {
            // Ambient motes belong to no ray, so they carry no ray id and stay in a dimmer range
            // of their own.
            EXPECT_FALSE(mote.userValue("rayID"));
            EXPECT_GE(mote.alpha(), 0.08);
            EXPECT_LE(mote.alpha(), 0.12);
        }
        auto size = std::dynamic_pointer_cast<scene::SpriteNode>(nodes[i])->size();
        EXPECT_GE(size.width, 1.6);
        EXPECT_LE(size.width, 3.6);
        EXPECT_EQ(size.width, size.height);
    }
    // Pins the limit itself, so a change to the cross section cannot quietly loosen the check on
    // the motes.
    EXPECT_NEAR(lowest, 0.1309, 1e-4);
}

} // namespace sun_rays_test
