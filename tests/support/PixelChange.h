#pragma once

// Where two readings of the same area of a screen differ, for the tests that read what a
// compositor or window manager shows (0xRRGGBB per pixel).

#include <algorithm>
#include <cstdlib>

namespace orvane::testing {

// Whether two colours differ by more than `tolerance` in any of their channels.
inline bool channelsDiffer(unsigned long a, unsigned long b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return true;
    return false;
}

// The box around the pixels that differ, in the coordinates of the screen the area was read from,
// and how many they are.
struct PixelChange {
    int left = 0, top = 0, right = -1, bottom = -1;
    long count = 0;
    double midX() const { return (left + right + 1) / 2.0; }
    double midY() const { return (top + bottom + 1) / 2.0; }
    int height() const { return bottom - top + 1; }
};

// Compares two readings, each with `width`, `height` and `at(column, row)`, from row `firstRow`
// on; the area read lies at (`originX`, `originY`) on the screen. Nothing has changed between
// readings of different sizes.
template <class Reading>
PixelChange pixelChange(const Reading& before, const Reading& now, int tolerance, int firstRow = 0, int originX = 0, int originY = 0) {
    PixelChange c;
    if (now.width != before.width || now.height != before.height) return c;
    c.left = originX + now.width, c.top = originY + now.height;
    for (int row = firstRow; row < now.height; ++row)
        for (int column = 0; column < now.width; ++column)
            if (channelsDiffer(now.at(column, row), before.at(column, row), tolerance)) {
                ++c.count;
                c.left = std::min(c.left, originX + column), c.right = std::max(c.right, originX + column);
                c.top = std::min(c.top, originY + row), c.bottom = std::max(c.bottom, originY + row);
            }
    return c;
}

} // namespace orvane::testing
