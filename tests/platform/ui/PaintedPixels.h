#pragma once

// Drawings compared pixel by pixel: the bytes of a painted surface and how far two differ.

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvane::testing {

// The bytes of an image surface, row by row at its stride; the surface is flushed and let go.
inline std::vector<unsigned char> takePixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_height(surface) * cairo_image_surface_get_stride(surface));
    cairo_surface_destroy(surface);
    return pixels;
}

// The largest difference of a channel between two paintings.
inline int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

} // namespace orvane::testing
