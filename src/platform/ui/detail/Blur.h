#pragma once

#include <cstdint>

namespace orvane::platform::ui::detail {

// Gaussian-like blur (three box passes) of premultiplied 32-bit pixels, in place. `channels`
// picks the bytes to blur: all four, or only alpha (the byte at index 3 on little endian).
void blurPixels(std::uint8_t* pixels, int width, int height, int stride, double sigma, bool alphaOnly);
// How many pixels away a pixel can still change the blurred value of another.
int blurReach(double sigma);

} // namespace orvane::platform::ui::detail
