#pragma once

#include "art/Color.h"

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace orvane::art {

// A transparent ARGB picture with a Cairo context, plus the few pixel operations that vector
// drawing cannot do (soft blur, outlines, rim light, grain).
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Reads a PNG file; throws std::runtime_error when it cannot.
    static Canvas fromPng(const std::string& file);

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // The PNG file's bytes.
    std::string png() const;

    // Draws another canvas with its top-left corner at (x, y), scaled by `scale`.
    void draw(const Canvas& source, double x, double y, double alpha = 1.0, double scale = 1.0);

    // Gaussian-like blur of all four channels (three box passes).
    void blur(double radius);
    // A soft line around the shape: its alpha grown by `radius` pixels, in `color`, under the shape.
    void outline(Rgb color, double alpha, double radius);
    // Lights the edges facing the upper left and shades those facing the lower right, within
    // `depth` pixels of the silhouette.
    void rimLight(Rgb light, double lightAmount, Rgb shade, double shadeAmount, double depth);
    // Fine painterly variation of brightness, `amount` around 1.
    void grain(uint64_t seed, double amount, double scale);
    // Multiplies every alpha by `factor`.
    void fade(double factor);
    // Clears every pixel whose alpha is below `threshold` (0 … 255): keeps the foot of a sprite crisp.
    void dropAlphaBelow(int threshold);

    // Raw premultiplied pixels, 0xAARRGGBB per pixel.
    uint32_t* row(int y);
    const uint32_t* row(int y) const;
    uint8_t alphaAt(int x, int y) const { return static_cast<uint8_t>(row(y)[x] >> 24); }

private:
    void flushed() const;
    void dirtied();

    int width_ = 0, height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace orvane::art
