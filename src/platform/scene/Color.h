/*
 * Holds a colour as a plain value, fully clear by default; nothing here limits components to their
 * range, so the drawing code clamps them before handing them to cairo.
 */
#pragma once

namespace orvane::platform::scene {

// A colour with straight (not premultiplied) components from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    bool operator==(const Color&) const = default;

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color gray(double white, double alpha = 1) { return {white, white, white, alpha}; }
    Color withAlpha(double a) const { return {red, green, blue, a}; }
};

} // namespace orvane::platform::scene
