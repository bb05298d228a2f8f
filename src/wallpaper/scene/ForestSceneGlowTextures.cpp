#include "wallpaper/scene/ForestSceneGlowTextures.h"

#include <cairo.h>

#include <initializer_list>
#include <utility>

namespace orvane {

using platform::scene::Texture;
using platform::scene::TexturePtr;

namespace {

// White at the given alpha stops, from the centre of a side × side image out to `radius`.
TexturePtr radialTexture(int side, double radius, std::initializer_list<std::pair<double, double>> stops) {
    return Texture::fromDrawing(side, side, [&](cairo_t* cr) {
        double centre = side / 2.0;
        cairo_pattern_t* gradient = cairo_pattern_create_radial(centre, centre, 0, centre, centre, radius);
        for (auto [location, alpha] : stops) cairo_pattern_add_color_stop_rgba(gradient, location, 1, 1, 1, alpha);
        // Beyond the last stop the image stays transparent.
        cairo_pattern_set_extend(gradient, CAIRO_EXTEND_NONE);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
    });
}

} // namespace

const TexturePtr& ForestSceneGlowTextures::softDot() {
    static const TexturePtr texture = radialTexture(128, 62, {{0, 1}, {0.24, 0.65}, {0.58, 0.18}, {1, 0}});
    return texture;
}

const TexturePtr& ForestSceneGlowTextures::radialGlow() {
    static const TexturePtr texture = [] {
        TexturePtr made = radialTexture(256, 128, {{0, 1}, {0.24, 0.82}, {0.56, 0.38}, {0.82, 0.08}, {1, 0}});
        return made ? made : softDot();
    }();
    return texture;
}

} // namespace orvane
