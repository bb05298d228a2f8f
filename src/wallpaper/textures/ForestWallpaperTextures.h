#pragma once

// The scene's texture factory and the geometry its landscape layers share with it. Every texture
// is an asset image decoded once, or computed from a few numbers (a gradient, a vignette, the
// soft band under the island's front edges, the isometric cut of a terrain image), and cached
// under a string key in one of the scene's named caches. Computed textures never fail: when one
// cannot be drawn the soft dot stands in, uncached, so the next request tries again.
//
// Island geometry works in unit island coordinates: a unit square over the island's frame, x to
// the right and y downward. Main thread only.

#include "platform/scene/Color.h"
#include "platform/scene/Node.h"
#include "platform/scene/Path.h"
#include "platform/scene/Point.h"
#include "platform/scene/Size.h"
#include "platform/scene/Texture.h"
#include "world/ForestThemePoint.h"
#include "world/theme/ForestThemeTile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestWallpaperRendererMetrics;
struct ForestWallpaperSunRaySpec;

// An 8-bit mask of width × height samples, one byte each, rows from the top: 0 where the image
// shows, 255 where it is cut away.
struct ForestImageMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;
    bool operator==(const ForestImageMask&) const = default;
};

struct ForestWallpaperTextures {
    // ---- Asset images.

    // The texture of an asset path with a filtering mode, decoded once while it stays cached (or
    // while some node still shows it). With `recordsFootprintAnchor`, the art's anchor is
    // measured on the way when none is stored yet. None when the image cannot be read.
    static platform::scene::TexturePtr assetTexture(const std::string& path, platform::scene::FilteringMode filtering,
                                                    bool recordsFootprintAnchor = false);
    // The texture under a key from the assets cache, else from the weak texture table (put back
    // into the cache then); none.
    static platform::scene::TexturePtr cachedAssetTexture(const std::string& key);
    // The point where the art meets the ground: x 0.5, y the share of the height below the lowest
    // row holding any opaque pixel. None for an image without one.
    static std::optional<platform::scene::Point> footprintAnchor(const platform::scene::Texture& image);
    // The stored anchor of an asset path, else measured from its image and stored.
    static std::optional<platform::scene::Point> footprintAnchor(const std::string& path);
    // The cache key of an asset texture.
    static std::string assetTextureKey(const std::string& path, platform::scene::FilteringMode filtering);

    // The isometric top face of a terrain image: its top rows (at most half its width) cut to the
    // diamond they hold, linear filtering, cached beside the asset textures. None when the image
    // cannot be read or is too small.
    static platform::scene::TexturePtr terrainSurfaceTexture(const std::string& path);
    // A diamond touching the top and bottom rows, full width at the middle row; none for a size
    // that is not positive.
    static std::optional<ForestImageMask> isometricDiamondMask(int width, int height);

    // ---- Computed textures.

    // A vertical gradient, the bottom colour at the bottom edge and the top colour at the top.
    static platform::scene::TexturePtr gradientTexture(platform::scene::Color top, platform::scene::Color bottom);
    // Transparent in the middle, darker towards the corners; circular once stretched over a scene
    // of that width and height.
    static platform::scene::TexturePtr vignetteTexture(double width, double height);
    // The soft band just below the island's front edges, as fractions of the island's frame.
    static platform::scene::TexturePtr forestContactMaskTexture(std::int64_t columns, std::int64_t rows,
                                                                double depthFraction);
    // The cached light shaft of a ray in a scene of that size; the soft dot when it cannot be drawn.
    static platform::scene::TexturePtr sunRayTexture(const ForestWallpaperSunRaySpec& spec,
                                                     platform::scene::Size sceneSize);

    // A ray's brightness (0 … 1) at `depth` below the scene's top edge, both it and the fade-in
    // length as fractions of the scene's height.
    static double sunRayIntensity(double depth, double topSafeFade);
    // A ray's coverage across its width, `distance` from its centre line in half-widths: a soft
    // bell that reaches 0 at the edge.
    static double sunRayCrossSection(double distance);
    // The alpha at which the ray's tint, screened over the reference colour, lifts its relative
    // luminance by `targetLuminanceDelta` (a negative delta counts as 0); just below 1 when even
    // full strength falls short.
    static double sunRayPeakAlpha(platform::scene::Color referenceColor, double targetLuminanceDelta);

    // The cache keys of the computed textures.
    static std::string gradientKey(platform::scene::Color top, platform::scene::Color bottom);
    static std::string vignetteKey(double width, double height);
    static std::string forestContactMaskKey(std::int64_t columns, std::int64_t rows, double depthFraction);
    static std::string sunRayKey(const ForestWallpaperSunRaySpec& spec, platform::scene::Size sceneSize);

    // ---- Island geometry.

    // The depth of the island's sides in grid rows as drawn: a theme's value brought into 0 … 40
    // (the largest grid), anything not finite counting as 0, so the island stays on the screen.
    static double islandDepthFraction(double depthFraction);
    // Top, right, right lowered, bottom lowered, left lowered, left: the top face and both side
    // faces, in unit island coordinates.
    static std::vector<ForestThemePoint> islandSilhouettePoints(std::int64_t columns, std::int64_t rows,
                                                                double depthFraction);
    // Top, right, bottom and left corner of the island's top face, in unit island coordinates.
    static std::vector<ForestThemePoint> islandTopFacePoints(std::int64_t columns, std::int64_t rows);
    // The top face as a closed scene path over the metrics' island frame.
    static platform::scene::Path islandTopFacePath(std::int64_t columns, std::int64_t rows,
                                                   const ForestWallpaperRendererMetrics& metrics);
    // A layer of exactly one tile laid out as one tile per grid cell, row by row (detail art
    // scattered by a hash of the cell, never on or beside the layout's path); any other layer,
    // or a 1 × 1 grid, unchanged.
    static std::vector<ForestThemeTile> expandTemplateTile(const std::vector<ForestThemeTile>& tiles,
                                                           std::int64_t columns, std::int64_t rows,
                                                           std::string_view layoutID);

    // ---- Paths.

    // A closed path through the midpoints of the edges, curving at each point; empty for none.
    static platform::scene::Path smoothClosedPath(const std::vector<platform::scene::Point>& points);
    // The outline of a band of uneven width (1.44 to 2.36 half-widths) around a polyline, fixed
    // by the seed; empty for fewer than two points.
    static platform::scene::Path pathRibbonPath(const std::vector<platform::scene::Point>& points, std::int64_t seed,
                                                double halfWidth);
    // Adds 23 small stones and moss flecks along a polyline of path width `width` to `parent`;
    // nothing for fewer than two points.
    static void addPathDetails(platform::scene::Node& parent, const std::vector<platform::scene::Point>& points,
                               double width, double opacity);

    // ---- Colour and numbers.

    // Relative luminance of the colour's red, green and blue (sRGB).
    static double relativeLuminance(platform::scene::Color color);
    // The fraction f at which `from` + (`to` − `from`) × f has (1 + delta) times the luminance of
    // `from`, kept between the two colours' luminances.
    static double luminanceMatchedMix(platform::scene::Color from, platform::scene::Color to, double luminanceDelta);
    // The seeded unit hash: 0 to 1 in steps of 0.0001, a pure function of the seed.
    static double unitHash(std::uint64_t seed);
    // x² × (3 − 2x), for x already in 0 … 1.
    static double smoothstep(double x) { return x * x * (3 - 2 * x); }
    // x limited to 0 … 1; not a number counts as 0.
    static double clamp01(double x) { return x >= 0 ? (x <= 1 ? x : 1) : 0; }
};

} // namespace orvane
