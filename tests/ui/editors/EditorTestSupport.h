#pragma once

// Small helpers for the editor views' tests.

#include "platform/ui/ViewDriver.h"

#include <cmath>
#include <string>
#include <vector>

namespace orvane::test {

// "#RRGGBB" of a resolved colour, with its opacity when not 1 ("#F5EAD8@0.62").
inline std::string describe(const platform::ui::RGBA& c) {
    std::string hex = platform::ui::Color(platform::ui::RGBA{c.r, c.g, c.b, 1}).hexString();
    if (std::abs(c.a - 1) < 1e-9) return hex;
    char opacity[16];
    std::snprintf(opacity, sizeof opacity, "@%.2f", c.a);
    return hex + opacity;
}

// Shapes below a view that draw a visible outline of `width` points.
inline std::vector<platform::ui::Inspected> visibleRings(const platform::ui::Inspected& view, double width) {
    std::vector<platform::ui::Inspected> rings;
    for (auto& s : view.findAll([](const platform::ui::Node& n) { return n.kind() == platform::ui::NodeKind::shape; }))
        if (s.stroke() && s.stroke()->a > 0 && s.strokeStyle() && s.strokeStyle()->lineWidth == width) rings.push_back(s);
    return rings;
}

} // namespace orvane::test
