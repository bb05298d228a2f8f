#pragma once

#include "platform/scene/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/Texture.h"
#include "support/TestPaths.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::platform::scene::testing {

// A premultiplied pixel, 0…255 per channel.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Equal within `tolerance` per channel (rounding in 8-bit compositing).
inline bool near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    auto close = [&](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

inline Pixel opaque(double r, double g, double b) {
    auto c = [](double v) { return int(v * 255 + 0.5); };
    return {c(r), c(g), c(b), 255};
}

// An image surface owned by the test.
class Image {
public:
    Image(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy) {}
    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const { return cairo_image_surface_get_width(surface()); }
    int height() const { return cairo_image_surface_get_height(surface()); }

    // Row `y` counted from the top, as stored.
    Pixel at(int x, int y) const {
        cairo_surface_flush(surface());
        const unsigned char* data = cairo_image_surface_get_data(surface());
        int stride = cairo_image_surface_get_stride(surface());
        std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24)};
    }
    // Scene-style coordinates: row 0 is the bottom.
    Pixel atFromBottom(int x, int y) const { return at(x, height() - 1 - y); }

    bool samePixels(const Image& other) const {
        if (width() != other.width() || height() != other.height()) return false;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (!(at(x, y) == other.at(x, y))) return false;
        return true;
    }

    // Written into the test program's build folder so a person can look at what a test drew.
    void save(const std::string& name) const {
        auto dir = orvane::test::pictureFolder("scene-renders");
        cairo_surface_write_to_png(surface(), (dir / (name + ".png")).c_str());
    }

private:
    std::shared_ptr<cairo_surface_t> surface_;
};

inline Image render(const Scene& scene, int width, int height) {
    Image image(width, height);
    Renderer renderer;
    renderer.render(scene, image.surface());
    return image;
}

// A 1:1 scene of `width` × `height` units.
inline std::shared_ptr<Scene> makeScene(int width, int height) {
    return Scene::make(Size{double(width), double(height)});
}

// A colour sprite covering the rectangle (scene units, lower-left origin).
inline SpriteNodePtr block(Color color, Rect r) {
    auto sprite = SpriteNode::make(color, r.size);
    sprite->setPosition(r.center());
    return sprite;
}

// A texture of straight RGBA colours given row by row from the top.
inline TexturePtr texture(int width, int height, const std::vector<Color>& colors,
                          FilteringMode filtering = FilteringMode::nearest) {
    std::vector<std::uint8_t> rgba;
    for (const Color& c : colors) {
        auto channel = [&](double v) { return std::uint8_t(v * c.alpha * 255 + 0.5); };
        rgba.insert(rgba.end(), {channel(c.red), channel(c.green), channel(c.blue), std::uint8_t(c.alpha * 255 + 0.5)});
    }
    return Texture::fromRGBA(width, height, rgba, filtering);
}

} // namespace orvane::platform::scene::testing
