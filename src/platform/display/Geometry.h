#pragma once

#include <algorithm>
#include <cmath>

namespace orvane::platform::display {

// Lengths are in points; on this host a point is one pixel. Which way y points depends on the
// space: screen space (Screen, Window::frame) has its origin at the bottom-left of the primary
// monitor with y up; window space (drawing, input events) has its origin at the window's top-left
// with y down.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    // Half-open on the far edges, so two rectangles that touch do not both contain the seam.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    Rect intersection(const Rect& o) const {
        double l = std::max(x, o.x), b = std::max(y, o.y);
        double r = std::min(maxX(), o.maxX()), t = std::min(maxY(), o.maxY());
        if (!(r > l) || !(t > b)) return {};
        return {l, b, r - l, t - b};
    }
    Rect united(const Rect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double l = std::min(x, o.x), b = std::min(y, o.y);
        return {l, b, std::max(maxX(), o.maxX()) - l, std::max(maxY(), o.maxY()) - b};
    }
    double area() const { return isEmpty() ? 0 : width * height; }
};

// An sRGB colour with straight (not premultiplied) alpha, each channel 0…1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;
};

} // namespace orvane::platform::display
