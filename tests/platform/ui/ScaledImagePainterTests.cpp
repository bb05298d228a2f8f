#include "platform/ui/ScaledImagePainter.h"

#include "PaintedPixels.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace scaled_image_painter_test {

using namespace orvane::platform::ui;
using orvane::testing::largestDifference;

namespace {

// A picture with hard edges, soft ones and transparency, where every filter leaves its mark.
cairo_surface_t* picture(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = (x * 7 + y * 3) % 5 == 0 ? 0 : static_cast<std::uint32_t>(80 + (x * 13 + y * 29) % 176);
            std::uint32_t r = (x * 37 + y * 11) % 256 * a / 255, g = (x * 5 + y * 71) % 256 * a / 255, b = (x ^ y) % 256 * a / 255;
            std::uint32_t pixel = a << 24 | r << 16 | g << 8 | b;
            std::memcpy(data + y * stride + x * 4, &pixel, 4);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

struct Case {
    double x, y;      // where the picture's frame begins on the device
    double scale;     // of the window (device pixels per point)
    double width;     // of the frame, points
    double alpha;
    bool circleClip;  // as a clip shape
    bool cellClip;    // a cell of an atlas, clipped to its frame
};

// What the window holds after painting the picture once, by the painter or straight from the
// picture; `part` limits the painting to a damaged area of the window.
std::vector<unsigned char> painted(const Case& c, cairo_surface_t* image, ScaledImagePainter* painter, Rect source,
                                   std::optional<Rect> part = std::nullopt) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0.9, 0.85, 0.4);
    cairo_paint(cr);
    if (part) {
        cairo_rectangle(cr, part->x, part->y, part->width, part->height);
        cairo_clip(cr);
    }
    cairo_scale(cr, c.scale, c.scale);
    cairo_translate(cr, c.x / c.scale, c.y / c.scale);
    const Size size{c.width, c.width * source.height / source.width};
    if (c.circleClip) {
        cairo_arc(cr, size.width / 2, size.height / 2, size.width / 2.3, 0, 2 * M_PI);
        cairo_clip(cr);
    }
    if (c.cellClip) {
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
    }
    if (painter) {
        painter->paint(cr, size, c.alpha);
    } else {
        cairo_scale(cr, size.width / source.width, size.height / source.height);
        cairo_set_source_surface(cr, image, -source.x, -source.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_paint_with_alpha(cr, c.alpha);
    }
    cairo_destroy(cr);
    return orvane::testing::takePixels(target);
}

// The pixels of `whole` inside `part`, and those of `base` outside it: a window that repainted
// only that part.
std::vector<unsigned char> patched(std::vector<unsigned char> base, const std::vector<unsigned char>& whole, const Rect& part) {
    for (int y = int(part.y); y < int(part.maxY()); ++y)
        for (int x = int(part.x); x < int(part.maxX()); ++x)
            for (int k = 0; k < 4; ++k) base[(y * 200 + x) * 4 + k] = whole[(y * 200 + x) * 4 + k];
    return base;
}

} // namespace

// The kept pixels are the picture filtered as Cairo filters it, at its pixel phase. Cairo's own
// filtering rounds its sample positions differently at each whole-pixel position (the same
// picture a few pixels on differs by up to a dozen levels in a channel, more than the painter
// from it), and so may a repaint of a damaged part of it; painted again by the painter, in part or
// elsewhere by whole pixels, the picture is exactly the same, and a window shows no seam.
TEST(ScaledImagePainter, PaintsThePictureFilteredAndTheSameEachTime) {
    cairo_surface_t* image = picture(128, 96);
    const Case cases[] = {
        {10, 12, 1, 96, 1, false, false},          {10.25, 12.75, 1, 96, 1, false, false},
        {33.4, 7.9, 1, 96, 0.6, false, false},     {20.5, 20.5, 1, 96, 1, true, false},
        {17.3, 41.1, 1, 70.7, 0.6, true, false},   {12, 9, 2, 64, 1, false, false},
        {3.75, 5.1, 1.5, 80, 1, true, false},      {40.2, 30.6, 1, 150, 1, false, false},
        {8.6, 11.2, 1, 26, 1, false, true},
    };
    const Rect part(30, 25, 17, 40);
    for (const Case& c : cases) {
        const Rect source = c.cellClip ? Rect(32, 16, 48, 48) : Rect(0, 0, 128, 96);
        ScaledImagePainter painter(image, source, ScaledImagePainter::Filter::best);
        const auto first = painted(c, image, &painter, source);
        EXPECT_LE(largestDifference(first, painted(c, image, nullptr, source)), 16) << "at " << c.x << ", " << c.y;
        EXPECT_EQ(painted(c, image, &painter, source), first);
        // (Cairo rounds a clip shape at part opacity otherwise once a damaged area clips it too,
        // whatever is drawn.)
        if (c.alpha == 1 || !c.circleClip) {
            EXPECT_EQ(painted(c, image, &painter, source, part), patched(painted(c, image, nullptr, source, Rect(0, 0, 0, 0)), first, part))
                << "at " << c.x << ", " << c.y;
        }
        Case moved = c;
        moved.x += 7;
        moved.y += 3;
        const auto elsewhere = painted(moved, image, &painter, source);
        EXPECT_EQ(painter.filterings(), 1) << "at " << c.x << ", " << c.y;
        // A fresh painter filters there anew: the same pixels.
        ScaledImagePainter fresh(image, source, ScaledImagePainter::Filter::best);
        EXPECT_EQ(painted(moved, image, &fresh, source), elsewhere);
    }
    cairo_surface_destroy(image);
}

TEST(ScaledImagePainter, FiltersAgainWhenThePictureMovesByPartOfAPixelOrChangesSize) {
    cairo_surface_t* image = picture(64, 64);
    ScaledImagePainter painter(image, Rect(0, 0, 64, 64), ScaledImagePainter::Filter::best);
    const std::pair<Case, int> steps[] = {
        {{10, 10, 1, 48, 1, false, false}, 1},
        {{30, 50, 1, 48, 1, false, false}, 1},    // whole pixels: the same kept pixels
        {{30.5, 50, 1, 48, 1, false, false}, 2},  // half a pixel
        {{30.5, 50, 1, 40, 1, false, false}, 3},  // smaller
        {{30.5, 50, 2, 40, 1, false, false}, 4},  // a denser window
    };
    for (const auto& [c, filterings] : steps) {
        EXPECT_LE(largestDifference(painted(c, image, &painter, Rect(0, 0, 64, 64)), painted(c, image, nullptr, Rect(0, 0, 64, 64))), 16)
            << "at " << c.x << ", " << c.y << " scale " << c.scale;
        EXPECT_EQ(painter.filterings(), filterings);
    }
    cairo_surface_destroy(image);
}

} // namespace scaled_image_painter_test
