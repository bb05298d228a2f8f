#pragma once

#include "platform/ui/ViewDriver.h"

#include <cmath>
#include <string>
#include <vector>

namespace orvane::test {

// The shapes drawn under a found view, in tree order: a view's content before its background,
// and that before its overlay.
inline std::vector<platform::ui::Inspected> shapesUnder(const platform::ui::Inspected& view) {
    return view.findAll([](const platform::ui::Node& n) { return n.kind() == platform::ui::NodeKind::shape; });
}

// The largest of them (a control's track, a card's face).
inline platform::ui::Inspected largestShapeUnder(const platform::ui::Inspected& view) {
    platform::ui::Inspected largest;
    auto area = [](const platform::ui::Inspected& s) { return s.node().frame().width * s.node().frame().height; };
    for (auto& shape : shapesUnder(view))
        if (!largest || area(shape) > area(largest)) largest = shape;
    return largest;
}

inline bool near(double a, double b, double tolerance = 0.5 / 255) { return std::abs(a - b) <= tolerance; }

// "#RRGGBB" of a resolved colour, with its opacity beside it when not 1 ("#F5EAD8@0.62").
inline std::string describe(const platform::ui::RGBA& c) {
    std::string hex = platform::ui::Color(platform::ui::RGBA{c.r, c.g, c.b, 1}).hexString();
    if (std::abs(c.a - 1) < 1e-9) return hex;
    char opacity[16];
    std::snprintf(opacity, sizeof opacity, "@%.2f", c.a);
    return hex + opacity;
}

} // namespace orvane::test
