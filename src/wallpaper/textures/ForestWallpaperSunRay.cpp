/*
 * Places the light shafts in a scene and paints each as a white, translucent texture. The layout
 * turns a ray's fractions into scene coordinates; the texture code then walks the ray's frame
 * pixel by pixel and multiplies the strength along the shaft by the strength across it. Finished
 * textures are cached by ray and rounded fade length. The peak alpha is worked out separately,
 * from the colour the ray is to brighten.
 */
#include "wallpaper/textures/ForestWallpaperSunRay.h"

#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"
#include "wallpaper/textures/ForestWallpaperTextures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

using platform::scene::Color;
using platform::scene::Size;
using platform::scene::Texture;
using platform::scene::TexturePtr;

namespace {

constexpr int rayWidth = 256, rayHeight = 1024;

// The fade-in as a share of 1024 parts of the scene's height: the ray's shape within its frame
// depends on nothing else, so all scenes of one height share a texture.
long fadeParts(const ForestWallpaperSunRayLayout& layout, double sceneHeight) {
    // A scene 1000 high fades over 70 points, giving 71.68 and so 72 parts; at 2000 the fade is
    // held at 80 points, giving 41.
    double parts = std::round(layout.topSafeFade / std::max(sceneHeight, 1.0) * rayHeight);
    // Converting a NaN or infinite value to long is undefined, so such a result becomes 0 first.
    return std::isfinite(parts) ? static_cast<long>(std::clamp(parts, 0.0, 1e6)) : 0;
}

} // namespace

const std::vector<ForestWallpaperSunRaySpec>& ForestWallpaperSunRaySpec::all() {
    static const std::vector<ForestWallpaperSunRaySpec> rays = {
        {"main", 0.1, 0.075, 0.2, 14, 0.3},
        {"secondary", 0.225, 0.05, 0.13, 14, 0.16},
    };
    return rays;
}

ForestWallpaperSunRayLayout::ForestWallpaperSunRayLayout(const ForestWallpaperSunRaySpec& spec, Size sceneSize) {
    double w = sceneSize.width, h = sceneSize.height;
    double slant = std::tan(spec.angleDegrees * std::numbers::pi / 180);
    topCenter = {w * spec.sourceXFraction, 1.06 * h};
    // The centre shifts by the ray's full height times the slant: at 14 degrees and a height of
    // 1000, 1120 * 0.249 is about 279 to the right.
    bottomCenter = {w * spec.sourceXFraction + 1.12 * h * slant, -0.06 * h};
    topWidth = h * spec.topWidthHeightFraction;
    bottomWidth = h * spec.bottomWidthHeightFraction;
    // Either end may reach furthest to a side, depending on slant and widths, so the frame takes
    // the outermost of both.
    double minX = std::min(topCenter.x - topWidth / 2, bottomCenter.x - bottomWidth / 2);
    double maxX = std::max(topCenter.x + topWidth / 2, bottomCenter.x + bottomWidth / 2);
    frame = {minX, -0.06 * h, maxX - minX, 1.12 * h};
    // 7 % of the height, held between 60 and 80 points.
    topSafeFade = std::min(std::max(0.07 * h, 60.0), 80.0);
}

// `depth` is the distance below the scene's top edge as a fraction of its height. The body stays
// at 1 down to 0.28, eases to 0.55 at 0.65 and reaches 0 at 1.06; neighbouring pieces agree at
// their borders, so no step shows.
double ForestWallpaperTextures::sunRayIntensity(double depth, double topSafeFade) {
    double t = depth;
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0 && t < 1.06)) return 0;
    double fadeIn = smoothstep(std::min(t / std::max(topSafeFade, 0.001), 1.0));
    double body;
    if (t <= 0.28) body = 1;
    else if (t <= 0.65) body = 1 - 0.45 * smoothstep(clamp01((t - 0.28) / 0.37));
    else body = 0.55 * (1 - smoothstep(clamp01((t - 0.65) / 0.41)));
    return fadeIn * body;
}

// `distance` counts half-widths from the ray's axis and must not be negative. The bell alone would
// still be above 0 at the rim, so the last 18 % is eased down to nothing.
double ForestWallpaperTextures::sunRayCrossSection(double distance) {
    if (!(distance < 1)) return 0;
    double bell = std::exp(-0.5 * (distance / 0.42) * (distance / 0.42));
    return bell * (1 - smoothstep(clamp01((distance - 0.82) / 0.18)));
}

// Finds by bisection the alpha at which the tint, screened over the reference, reaches the wanted
// luminance; a delta of 0.3 asks for 1.3 times the reference's. Screening only brightens as alpha
// grows, so halving works. A target out of reach ends close to 1.
double ForestWallpaperTextures::sunRayPeakAlpha(Color reference, double targetLuminanceDelta) {
    const Color& tint = ForestSceneColors::sunRayTint();
    double target = relativeLuminance(reference) * (1 + std::max(targetLuminanceDelta, 0.0));
    auto screened = [](double base, double a, double light) { return base + (1 - base) * a * light; };
    double lo = 0, hi = 1;
    for (int step = 0; step < 32; ++step) {
        double a = (lo + hi) / 2;
        double clamped = clamp01(a);
        Color blend{screened(reference.red, clamped, tint.red), screened(reference.green, clamped, tint.green),
                    screened(reference.blue, clamped, tint.blue), 1};
        if (relativeLuminance(blend) < target) lo = a;
        else hi = a;
    }
    return (lo + hi) / 2;
}

std::string ForestWallpaperTextures::sunRayKey(const ForestWallpaperSunRaySpec& spec, Size sceneSize) {
    ForestWallpaperSunRayLayout layout(spec, sceneSize);
    return "sun-ray:" + spec.id + ":" + std::to_string(fadeParts(layout, sceneSize.height));
}

TexturePtr ForestWallpaperTextures::sunRayTexture(const ForestWallpaperSunRaySpec& spec, Size sceneSize) {
    ForestWallpaperSunRayLayout layout(spec, sceneSize);
    long parts = fadeParts(layout, sceneSize.height);
    std::string key = sunRayKey(spec, sceneSize);
    if (auto hit = ForestSceneCaches::sunRays().object(key)) return hit;

    double sceneHeight = std::max(sceneSize.height, 1.0);
    // Taken from the rounded parts and not from the layout, so the pixels depend on the same value
    // as the cache key.
    double fade = double(parts) / rayHeight;
    const platform::scene::Rect& frame = layout.frame;
    std::vector<std::uint8_t> rgba(std::size_t(rayWidth) * rayHeight * 4, 0);
    // The outermost rows and columns stay clear, so a stretched ray never shows a hard edge.
    for (int r = 1; r < rayHeight - 1; ++r) {
        double c = (r + 0.5) / rayHeight;
        double centreX = layout.topCenter.x + (layout.bottomCenter.x - layout.topCenter.x) * c;
        // Rows run from the top: c = 0 lies at -0.06 and c = 1 at 1.06, so rows above the scene's
        // edge get no light and stay clear.
        double depth = (sceneSize.height - (layout.topCenter.y - c * frame.height())) / sceneHeight;
        double intensity = sunRayIntensity(depth, fade);
        if (!(intensity > 0)) continue;
        double halfWidth = std::max((layout.topWidth + (layout.bottomWidth - layout.topWidth) * c) * 0.5, 0.5);
        for (int j = 1; j < rayWidth - 1; ++j) {
            double x = frame.minX() + (j + 0.5) / rayWidth * frame.width();
            double value = std::round(intensity * sunRayCrossSection(std::abs(x - centreX) / halfWidth) * 255);
            if (!(value > 0)) continue;
            auto level = static_cast<std::uint8_t>(std::min(value, 255.0));
            std::uint8_t* pixel = rgba.data() + (std::size_t(r) * rayWidth + std::size_t(j)) * 4;
            // Equal values in all four channels are white with premultiplied alpha.
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = level;
        }
    }
    TexturePtr texture = Texture::fromRGBA(rayWidth, rayHeight, rgba);
    // The fallback is not cached, so a later request tries to make the ray again.
    if (!texture) return ForestSceneGlowTextures::softDot();
    ForestSceneCaches::sunRays().setObject(key, texture, 1048576);
    return texture;
}

} // namespace orvane
