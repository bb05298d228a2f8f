/*
 * Blurs 32-bit pixels in place with three box passes, each running over rows and then columns of
 * one channel at a time. The passes share radii derived from sigma, and the sum of those radii is
 * how far the blur spreads.
 */
#include "platform/ui/detail/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::platform::ui::detail {

namespace {

// Box radii for three passes that together approximate a Gaussian of `sigma`.
void boxRadii(double sigma, int radii[3]) {
    double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Box widths must be odd to have a centre sample. For sigma 2 the ideal width 4.12 gives
    // widths 3 and 5, m is 1.5 and rounds to 2, so the radii are 1, 1 and 2 and the reach is 4.
    if (lower % 2 == 0) --lower;
    int upper = lower + 2;
    double m = (12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4);
    int count = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i) radii[i] = ((i < count ? lower : upper) - 1) / 2;
}

// One box pass along a line of `n` samples `step` bytes apart.
void boxLine(std::uint8_t* data, int n, int step, int radius, std::vector<int>& scratch) {
    if (radius <= 0 || n <= 0) return;
    scratch.resize(static_cast<std::size_t>(n));
    // The sliding sum still needs original samples after their places in the line have been
    // overwritten.
    for (int i = 0; i < n; ++i) scratch[static_cast<std::size_t>(i)] = data[static_cast<std::ptrdiff_t>(i) * step];
    int window = 2 * radius + 1;
    int sum = 0;
    // Samples outside the line count as zero while the divisor stays the full window, so edges
    // fade: 0, 90, 0 with radius 1 becomes 30, 30, 30.
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? scratch[static_cast<std::size_t>(i)] : 0;
    for (int i = 0; i < n; ++i) {
        data[static_cast<std::ptrdiff_t>(i) * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
        int out = i - radius, in = i + radius + 1;
        if (out >= 0) sum -= scratch[static_cast<std::size_t>(out)];
        if (in < n) sum += scratch[static_cast<std::size_t>(in)];
    }
}

} // namespace

int blurReach(double sigma) {
    // Written as a negation so that a NaN sigma also ends here; the same test in the blur keeps
    // both in agreement.
    if (!(sigma > 0.1)) return 0;
    int radii[3];
    boxRadii(sigma, radii);
    return std::max(radii[0], 0) + std::max(radii[1], 0) + std::max(radii[2], 0);
}

void blurPixels(std::uint8_t* pixels, int width, int height, int stride, double sigma, bool alphaOnly) {
    if (!(sigma > 0.1) || width <= 0 || height <= 0) return;
    int radii[3];
    boxRadii(sigma, radii);
    std::vector<int> scratch;
    int firstChannel = alphaOnly ? 3 : 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int c = firstChannel; c < 4; ++c) {
            for (int y = 0; y < height; ++y) boxLine(pixels + static_cast<std::ptrdiff_t>(y) * stride + c, width, 4, radii[pass], scratch);
            for (int x = 0; x < width; ++x) boxLine(pixels + static_cast<std::ptrdiff_t>(x) * 4 + c, height, stride, radii[pass], scratch);
        }
    }
}

} // namespace orvane::platform::ui::detail
