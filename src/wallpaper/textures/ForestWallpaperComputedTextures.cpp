// The gradient, vignette and forest contact mask: small fixed-size images computed from a few
// numbers and cached under keys made of those numbers.

#include "wallpaper/textures/ForestWallpaperTextures.h"

#include "wallpaper/scene/ForestSceneCaches.h"
#include "wallpaper/scene/ForestSceneGlowTextures.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvane {

using platform::scene::Color;
using platform::scene::Texture;
using platform::scene::TexturePtr;

namespace {

constexpr int vignetteSide = 256;
constexpr int contactWidth = 512, contactHeight = 256;

// The shortest decimal text that reads back as the same number, a whole number with ".0" (1.0,
// 1.6, 1.7777777777777777), so that keys stay short and distinct.
std::string decimalText(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    std::string written(text, result.ptr);
    if (written.find_first_not_of("-0123456789") == std::string::npos) written += ".0";
    return written;
}

std::string colorKey(Color color) {
    char text[160];
    std::snprintf(text, sizeof text, "%.6f,%.6f,%.6f,%.6f", color.red, color.green, color.blue, color.alpha);
    return text;
}

double vignetteAspect(double width, double height) { return width > 0 && height > 0 ? width / height : 1; }

// Keeps a computed texture, or hands out the soft dot when it could not be drawn: uncached, so
// the next request tries again.
TexturePtr cached(TextureCache& cache, const std::string& key, TexturePtr texture, std::uint64_t cost) {
    if (!texture) return ForestSceneGlowTextures::softDot();
    cache.setObject(key, texture, cost);
    return texture;
}

} // namespace

std::string ForestWallpaperTextures::gradientKey(Color top, Color bottom) {
    return "gradient:" + colorKey(top) + ":" + colorKey(bottom);
}

TexturePtr ForestWallpaperTextures::gradientTexture(Color top, Color bottom) {
    std::string key = gradientKey(top, bottom);
    if (auto hit = ForestSceneCaches::gradients().object(key)) return hit;
    TexturePtr texture = Texture::fromDrawing(4, 256, [&](cairo_t* cr) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 256, 0, 0);
        cairo_pattern_add_color_stop_rgba(gradient, 0, bottom.red, bottom.green, bottom.blue, bottom.alpha);
        cairo_pattern_add_color_stop_rgba(gradient, 1, top.red, top.green, top.blue, top.alpha);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
    });
    return cached(ForestSceneCaches::gradients(), key, texture, 4096);
}

std::string ForestWallpaperTextures::vignetteKey(double width, double height) {
    return "vignette:" + decimalText(vignetteAspect(width, height));
}

TexturePtr ForestWallpaperTextures::vignetteTexture(double width, double height) {
    std::string key = vignetteKey(width, height);
    if (auto hit = ForestSceneCaches::vignettes().object(key)) return hit;
    double aspect = vignetteAspect(width, height);
    TexturePtr texture = Texture::fromDrawing(vignetteSide, vignetteSide, [&](cairo_t* cr) {
        // Drawn as a circle over a rectangle of the scene's proportions, then squeezed into the
        // square texture: stretched back over the scene, the darkening is round again.
        double side = vignetteSide;
        double cx = side * aspect / 2, cy = side / 2;
        cairo_scale(cr, 1 / aspect, 1);
        cairo_pattern_t* gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::hypot(cx, cy));
        cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 0, 0.92);
        cairo_rectangle(cr, 0, 0, side * aspect, side);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    });
    return cached(ForestSceneCaches::vignettes(), key, texture, 262144);
}

std::string ForestWallpaperTextures::forestContactMaskKey(std::int64_t columns, std::int64_t rows, double depthFraction) {
    return "forest-contact:" + std::to_string(columns) + "x" + std::to_string(rows) + ":" +
           decimalText(islandDepthFraction(depthFraction));
}

TexturePtr ForestWallpaperTextures::forestContactMaskTexture(std::int64_t columns, std::int64_t rows,
                                                             double depthFraction) {
    std::string key = forestContactMaskKey(columns, rows, depthFraction);
    if (auto hit = ForestSceneCaches::contactMasks().object(key)) return hit;

    // The lowered left, bottom and right corners: the island's front edges at the foot of its sides.
    std::vector<ForestThemePoint> outline = islandSilhouettePoints(columns, rows, depthFraction);
    ForestThemePoint left = outline[4], bottom = outline[3], right = outline[2];
    double leftLength = std::max(bottom.x - left.x, 0.0001);
    double rightLength = std::max(right.x - bottom.x, 0.0001);

    std::vector<std::uint8_t> rgba(std::size_t(contactWidth) * contactHeight * 4, 0);
    for (int j = 0; j < contactWidth; ++j) {
        double u = (j + 0.5) / contactWidth;
        if (u < left.x || u > right.x) continue;
        double edge = u <= bottom.x ? left.y + (bottom.y - left.y) * clamp01((u - left.x) / leftLength)
                                    : bottom.y + (right.y - bottom.y) * clamp01((u - bottom.x) / rightLength);
        double fadeLeft = smoothstep(clamp01((u - left.x) / 0.04));
        double fadeRight = smoothstep(clamp01((u - (right.x - 0.04)) / 0.04));
        for (int i = 0; i < contactHeight; ++i) {
            double dv = (i + 0.5) / contactHeight - edge;
            // Rises just above the edge, stays full a little below it, then fades out.
            double rise = smoothstep(clamp01((dv + 0.018) / 0.03));
            double fall = 1 - smoothstep(clamp01((dv - 0.035) / 0.095));
            double value = std::round(rise * fall * fadeLeft * (1 - fadeRight) * 255);
            auto level = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            std::uint8_t* pixel = rgba.data() + (std::size_t(i) * contactWidth + std::size_t(j)) * 4;
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = level;
        }
    }
    return cached(ForestSceneCaches::contactMasks(), key, Texture::fromRGBA(contactWidth, contactHeight, rgba), 524288);
}

} // namespace orvane
