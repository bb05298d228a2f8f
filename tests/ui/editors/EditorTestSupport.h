#pragma once

// Small helpers for the editor views' tests.

#include "platform/ui/ViewDriver.h"
#include "ui/design/DesignTestSupport.h"

#include <string>
#include <vector>

namespace orvane::test {

// Shapes below a view that draw a visible outline of `width` points.
inline std::vector<platform::ui::Inspected> visibleRings(const platform::ui::Inspected& view, double width) {
    std::vector<platform::ui::Inspected> rings;
    for (auto& s : view.findAll([](const platform::ui::Node& n) { return n.kind() == platform::ui::NodeKind::shape; }))
        if (s.stroke() && s.stroke()->a > 0 && s.strokeStyle() && s.strokeStyle()->lineWidth == width) rings.push_back(s);
    return rings;
}

} // namespace orvane::test
