// Two slanted shafts of warm light with pollen drifting in them and around. The rays are as
// bright as it takes to lift the sky's top colour by their target amount, so they read the same
// over a light sky and a dark one. Static: rebuilt only with the landscape.

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"
#include "wallpaper/textures/ForestWallpaperSunRay.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <cmath>
#include <cstdint>

namespace orvane {

using platform::scene::Color;
using platform::scene::Point;
using platform::scene::Size;
using platform::scene::SpriteNode;
using platform::scene::TexturePtr;

namespace {

using Textures = ForestWallpaperTextures;

// Motes 0 to 4 float in the main ray, 5 to 7 in the secondary one.
constexpr int linkedMotes = 8, mainRayMotes = 5, ambientMotes = 4;

} // namespace

// Adds the rays first and then the pollen, whose positions are computed from the rays' layouts.
// The spec list needs at least two entries, because the secondary motes read index 1.
void ForestWallpaperScene::addSunRayLayer(Color referenceColor) {
    Size scene = size();
    // The brightness calculation gets an opaque sky colour, so any transparency in the argument
    // has no influence.
    Color reference = referenceColor.withAlpha(1);
    const Color& tint = ForestSceneColors::sunRayTint();
    const auto& specs = ForestWallpaperSunRaySpec::all();

    std::vector<ForestWallpaperSunRayLayout> layouts;
    for (const ForestWallpaperSunRaySpec& spec : specs) {
        // The layout is stored before the texture is checked, so layouts and specs keep matching
        // indexes even if a ray cannot be drawn. The reference holds until the next emplace_back,
        // which may move the elements.
        const ForestWallpaperSunRayLayout& ray = layouts.emplace_back(spec, scene);
        TexturePtr texture = Textures::sunRayTexture(spec, scene);
        if (!texture) continue;
        double alpha = Textures::sunRayPeakAlpha(reference, spec.targetLuminanceDelta);
        auto sprite = SpriteNode::make(texture, ray.frame.size);
        sprite->setName("sun-ray");
        sprite->setPosition(ray.frame.center());
        sprite->setColor(tint);
        sprite->setColorBlendFactor(1);
        sprite->setAlpha(alpha);
        // Screen blending can lighten what is behind but not darken it, which suits light laid
        // over a sky.
        sprite->setBlendMode(platform::scene::BlendMode::screen);
        sprite->setZPosition(0.8);
        auto& data = sprite->userData();
        data.insert_or_assign("rayID", spec.id);
        data.insert_or_assign("angleDegrees", spec.angleDegrees);
        data.insert_or_assign("targetLuminanceDelta", spec.targetLuminanceDelta);
        data.insert_or_assign("peakAlpha", alpha);
        data.insert_or_assign("topCenterX", ray.topCenter.x);
        data.insert_or_assign("topCenterY", ray.topCenter.y);
        data.insert_or_assign("bottomCenterX", ray.bottomCenter.x);
        data.insert_or_assign("bottomCenterY", ray.bottomCenter.y);
        data.insert_or_assign("topWidth", ray.topWidth);
        data.insert_or_assign("bottomWidth", ray.bottomWidth);
        data.insert_or_assign("topSafeFade", ray.topSafeFade);
        addChild(sprite);
    }

    // Without the dot texture the pollen is left out and the rays remain.
    const TexturePtr& dot = ForestSceneGlowTextures::softDot();
    if (!dot) return;
    // The mote is already in the scene when it is returned; callers use the pointer just to label
    // it.
    auto mote = [&](Point position, double side, double alpha) {
        auto sprite = SpriteNode::make(dot, {side, side});
        sprite->setName("pollen");
        sprite->setPosition(position);
        sprite->setColor(tint);
        sprite->setColorBlendFactor(1);
        sprite->setAlpha(alpha);
        sprite->setZPosition(0.9);
        addChild(sprite);
        return sprite;
    };

    // Positions come from hashes of fixed numbers, so every rebuild places the pollen alike for
    // the same scene size.
    for (std::uint64_t i = 0; i < linkedMotes; ++i) {
        std::size_t index = i < mainRayMotes ? 0 : 1;
        const ForestWallpaperSunRayLayout& ray = layouts[index];
        // Offset from the ray's centre line, where 1 would be its edge. A hash of 0.5 gives 0 and
        // one of 0.9 gives 0.44.
        double lateral = Textures::unitHash(144324 + 340517 * i) * 1.1 - 0.55;
        double y = (1 - (Textures::unitHash(207676 + 562249 * i) * 0.58 + 0.12)) * scene.height;
        // Share of the way down the ray, 0 at its top and 1 at its bottom, limited so that motes
        // beyond either end use that end's width.
        double along = Textures::clamp01((ray.topCenter.y - y) / ray.frame.height());
        // Follows the slanted centre line and the changing width. With centres at 300 and 500,
        // widths 100 and 200, half way down and a lateral of 0.4, x is 400 + 0.4 * 150 * 0.5, or
        // 430.
        double x = ray.topCenter.x + (ray.bottomCenter.x - ray.topCenter.x) * along +
                   lateral * (ray.topWidth + (ray.bottomWidth - ray.topWidth) * along) * 0.5;
        double side = Textures::unitHash(128486 + 134623 * i) * 2 + 1.6;
        // Brighter near the ray's centre line, as the light there is.
        auto sprite = mote({x, y}, side, 0.08 + 0.12 * Textures::sunRayCrossSection(std::abs(lateral)));
        sprite->userData().insert_or_assign("lightingRole", "linked");
        sprite->userData().insert_or_assign("rayID", specs[index].id);
    }
    // The starting numbers continue the linked motes' series at index 8: 144324 + 8 * 340517 is
    // 2868460. This keeps the hash inputs from repeating, so a change to linkedMotes means moving
    // these starts as well.
    for (std::uint64_t k = 0; k < ambientMotes; ++k) {
        Point position{(Textures::unitHash(2868460 + 340517 * k) * 0.36 + 0.38) * scene.width,
                       (Textures::unitHash(4705668 + 562249 * k) * 0.62 + 0.18) * scene.height};
        double side = Textures::unitHash(1205470 + 134623 * k) * 2 + 1.6;
        auto sprite = mote(position, side, Textures::unitHash(2139912 + 245489 * k) * 0.04 + 0.08);
        // Ambient motes carry no rayID, since their place and brightness do not depend on a ray.
        sprite->userData().insert_or_assign("lightingRole", "ambient");
    }
}

} // namespace orvane
