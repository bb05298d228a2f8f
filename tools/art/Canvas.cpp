/*
 * Owns a Cairo image surface with its context and edits the pixels directly where vector drawing
 * is not enough. The pixel operations share one pattern: flush Cairo's pending drawing, read and
 * write rows of premultiplied 32-bit values, then mark the surface dirty. Blur and rim light work
 * on float planes smoothed by repeated box passes, and outline collects its grown alpha in a plane
 * before it changes a pixel. The rewritten colours have to stay at or below their alpha, or Cairo
 * would composite them wrongly.
 */
#include "art/Canvas.h"

#include "art/Random.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvane::art {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    if (width < 1 || height < 1) throw std::invalid_argument("canvas size must be positive");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // A surface that failed to be created passes its error on to the context, so one check covers
    // both calls.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a Cairo context");
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// The source keeps its size but loses its handles, so its destructor has nothing to free. Drawing
// on it or reading its rows needs a new canvas assigned first.
Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_), height_(other.height_), surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        width_ = other.width_;
        height_ = other.height_;
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
    }
    return *this;
}

Canvas Canvas::fromPng(const std::string& file) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        throw std::runtime_error("cannot read " + file);
    }
    // Painting into a fresh canvas gives the ARGB32 layout that the pixel operations rely on, even
    // when the PNG loaded in another format.
    Canvas canvas(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_set_source_surface(canvas.cr(), image, 0, 0);
    cairo_paint(canvas.cr());
    cairo_surface_destroy(image);
    return canvas;
}

static cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string Canvas::png() const {
    flushed();
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface_, appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode a PNG");
    return bytes;
}

void Canvas::draw(const Canvas& source, double x, double y, double alpha, double scale) {
    source.flushed();
    cairo_save(cr_);
    // Moving before scaling keeps x and y in the target's units; the other way round, scale would
    // multiply them too.
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, scale, scale);
    cairo_set_source_surface(cr_, source.surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

// Cairo requires a flush before its image memory is touched from outside and a dirty mark after it
// was changed. Without them, drawing could be missed or stale content reused.
void Canvas::flushed() const { cairo_surface_flush(surface_); }
void Canvas::dirtied() { cairo_surface_mark_dirty(surface_); }

// The step between rows is the stride in bytes, which Cairo may pad beyond width × 4. y is not
// checked and must lie in 0 … height - 1.
uint32_t* Canvas::row(int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_));
}
const uint32_t* Canvas::row(int y) const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_) +
                                             y * cairo_image_surface_get_stride(surface_));
}

namespace {

struct Plane {
    int w, h;
    std::vector<float> v;
    Plane(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, 0.f) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    float get(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return v[static_cast<size_t>(y) * w + x];
    }
};

// One box pass of half-width r along rows (horizontal) or columns; edges count as transparent.
void boxPass(Plane& p, int r, bool horizontal) {
    if (r < 1) return;
    int n = horizontal ? p.w : p.h, lines = horizontal ? p.h : p.w;
    std::vector<float> line(n), out(n);
    float norm = 1.f / static_cast<float>(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) line[i] = horizontal ? p.at(i, l) : p.at(l, i);
        double sum = 0;
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[i] : 0.f;
        for (int i = 0; i < n; ++i) {
            out[i] = static_cast<float>(sum) * norm;
            int add = i + r + 1, drop = i - r;
            sum += (add < n ? line[add] : 0.f) - (drop >= 0 ? line[drop] : 0.f);
        }
        for (int i = 0; i < n; ++i) (horizontal ? p.at(i, l) : p.at(l, i)) = out[i];
    }
}

void gaussian(Plane& p, double radius) {
    // A radius of 5 gives r = 3, a box 7 pixels wide. r is at least 1, so even a radius of 0
    // softens the picture a little.
    int r = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(p, r, true);
        boxPass(p, r, false);
    }
}

} // namespace

void Canvas::blur(double radius) {
    flushed();
    Plane ch[4] = {{width_, height_}, {width_, height_}, {width_, height_}, {width_, height_}};
    for (int y = 0; y < height_; ++y) {
        const uint32_t* px = row(y);
        for (int x = 0; x < width_; ++x)
            for (int c = 0; c < 4; ++c) ch[c].at(x, y) = static_cast<float>((px[x] >> (8 * c)) & 0xFF);
    }
    for (auto& plane : ch) gaussian(plane, radius);
    for (int y = 0; y < height_; ++y) {
        uint32_t* px = row(y);
        for (int x = 0; x < width_; ++x) {
            uint32_t a = static_cast<uint32_t>(std::clamp(std::lround(ch[3].at(x, y)), 0l, 255l));
            uint32_t value = a << 24;
            for (int c = 0; c < 3; ++c) {
                // Rounding the channels separately could lift a colour just above its alpha, so
                // alpha is the upper limit here and has to be computed first.
                uint32_t v = static_cast<uint32_t>(std::clamp(std::lround(ch[c].at(x, y)), 0l, static_cast<long>(a)));
                value |= v << (8 * c);
            }
            px[x] = value;
        }
    }
    dirtied();
}

void Canvas::outline(Rgb color, double alpha, double radius) {
    flushed();
    Plane grown(width_, height_);
    int r = static_cast<int>(std::ceil(radius));
    // Offsets within the radius, with 0.5 of slack on the squared distance. Radius 1 gives 5
    // offsets, as a diagonal has 2 > 1.5; radius 1.5 gives 9, as 2 ≤ 2.75 takes the diagonals in.
    std::vector<std::pair<int, int>> disk;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= radius * radius + 0.5) disk.emplace_back(dx, dy);
    // The strongest alpha under the disk wins. The pixels are left unchanged until this loop ends,
    // otherwise the new line would itself be grown.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0;
            for (auto [dx, dy] : disk) {
                int sx = x + dx, sy = y + dy;
                if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
                best = std::max(best, static_cast<float>(row(sy)[sx] >> 24));
                if (best >= 255.f) break;
            }
            grown.at(x, y) = best;
        }
    for (int y = 0; y < height_; ++y) {
        uint32_t* px = row(y);
        for (int x = 0; x < width_; ++x) {
            double sa = (px[x] >> 24) / 255.0;
            // The line shows only through what the shape leaves open. With sa = 0.5 and oa = 0.8
            // the result is 0.5 + 0.8 × 0.5 = 0.9; an opaque pixel stays as it is.
            double oa = grown.at(x, y) / 255.0 * alpha;
            // Shape over outline, premultiplied.
            double outA = sa + oa * (1 - sa);
            double rgb[3] = {color.b, color.g, color.r};
            uint32_t value = static_cast<uint32_t>(std::lround(outA * 255)) << 24;
            for (int c = 0; c < 3; ++c) {
                double s = ((px[x] >> (8 * c)) & 0xFF) / 255.0;
                double v = s + rgb[c] * oa * (1 - sa);
                value |= static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0l, 255l)) << (8 * c);
            }
            px[x] = value;
        }
    }
    dirtied();
}

void Canvas::rimLight(Rgb light, double lightAmount, Rgb shade, double shadeAmount, double depth) {
    flushed();
    Plane a(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) a.at(x, y) = (row(y)[x] >> 24) / 255.f;
    Plane soft = a;
    gaussian(soft, depth);
    const double lx = -0.7071, ly = -0.7071;
    for (int y = 0; y < height_; ++y) {
        uint32_t* px = row(y);
        for (int x = 0; x < width_; ++x) {
            uint32_t alpha = px[x] >> 24;
            if (alpha == 0) continue;
            double gx = soft.get(x + 1, y) - soft.get(x - 1, y);
            double gy = soft.get(x, y + 1) - soft.get(x, y - 1);
            double len = std::hypot(gx, gy);
            // Deep inside the shape the blurred alpha is flat, so there is no direction to light
            // and the division below would be unstable.
            if (len < 1e-4) continue;
            // Inside the shape alpha falls outward, so the outward normal is minus the gradient.
            double facing = (-gx * lx - gy * ly) / len;
            // Strength by closeness to the silhouette: a blurred alpha of 0.5 gives the full 1,
            // 0.9 gives 0.22, and 1 gives nothing.
            double edge = std::clamp((1.0 - soft.get(x, y)) * 2.2, 0.0, 1.0);
            double t = 0;
            Rgb target;
            if (facing > 0) {
                t = lightAmount * facing * edge;
                target = light;
            } else {
                t = shadeAmount * -facing * edge;
                target = shade;
            }
            if (t <= 0) continue;
            double af = alpha / 255.0;
            double rgb[3] = {target.b, target.g, target.r};
            uint32_t value = alpha << 24;
            for (int c = 0; c < 3; ++c) {
                // Premultiplication is undone before mixing with the target, which is a plain
                // colour, and applied again when the value is stored.
                double v = ((px[x] >> (8 * c)) & 0xFF) / 255.0 / af;
                v = v + (rgb[c] - v) * std::min(t, 1.0);
                value |= static_cast<uint32_t>(std::clamp(std::lround(v * af * 255), 0l, static_cast<long>(alpha))) << (8 * c);
            }
            px[x] = value;
        }
    }
    dirtied();
}

void Canvas::grain(uint64_t seed, double amount, double scale) {
    flushed();
    for (int y = 0; y < height_; ++y) {
        uint32_t* px = row(y);
        for (int x = 0; x < width_; ++x) {
            uint32_t alpha = px[x] >> 24;
            if (alpha == 0) continue;
            // Broad noise, stretched by scale, is mixed with a share that varies per pixel. For n
            // = 1 and amount 0.03 the factor below is 1.03, for n = 0 it is 0.97. The three
            // colours share it, so the hue holds.
            double n = valueNoise(x / scale, y / scale, seed) * 0.7 + cellHash(x, y, seed) * 0.3;
            double k = 1 + amount * (n - 0.5) * 2;
            uint32_t value = alpha << 24;
            for (int c = 0; c < 3; ++c) {
                long v = std::lround(((px[x] >> (8 * c)) & 0xFF) * k);
                value |= static_cast<uint32_t>(std::clamp(v, 0l, static_cast<long>(alpha))) << (8 * c);
            }
            px[x] = value;
        }
    }
    dirtied();
}

void Canvas::fade(double factor) {
    flushed();
    for (int y = 0; y < height_; ++y) {
        uint32_t* px = row(y);
        for (int x = 0; x < width_; ++x) {
            // The colours shrink together with alpha because they are premultiplied. At factor
            // 0.5, an alpha of 200 with a red of 120 becomes 100 and 60.
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c)
                value |= static_cast<uint32_t>(std::clamp(std::lround(((px[x] >> (8 * c)) & 0xFF) * factor), 0l, 255l)) << (8 * c);
            px[x] = value;
        }
    }
    dirtied();
}

void Canvas::dropAlphaBelow(int threshold) {
    flushed();
    for (int y = 0; y < height_; ++y) {
        uint32_t* px = row(y);
        // The whole pixel is zeroed, since colour left under zero alpha would break
        // premultiplication. With threshold 128, alpha 127 goes and 128 stays.
        for (int x = 0; x < width_; ++x)
            if (static_cast<int>(px[x] >> 24) < threshold) px[x] = 0;
    }
    dirtied();
}

} // namespace orvane::art
