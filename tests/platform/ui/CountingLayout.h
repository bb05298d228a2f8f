#pragma once

// A layout that stacks its children top to bottom and counts how often it is asked for sizes
// and to place them: a test sees which parts of a tree an update laid out again.

#include "platform/ui/Layout.h"

#include <algorithm>

namespace orvane::testing {

struct CountingLayout : platform::ui::Layout {
    int measured = 0;
    int placed = 0;
    platform::ui::Size sizeThatFits(platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) override {
        ++measured;
        platform::ui::Size size;
        for (const auto& s : subviews) {
            platform::ui::Size c = s.sizeThatFits(proposal);
            size.width = std::max(size.width, c.width);
            size.height += c.height;
        }
        return size;
    }
    void placeSubviews(const platform::ui::Rect& bounds, platform::ui::ProposedSize proposal,
                       const platform::ui::LayoutSubviews& subviews) override {
        ++placed;
        double y = bounds.y;
        for (const auto& s : subviews) {
            s.place({bounds.x, y}, platform::ui::UnitPoint::topLeading(), proposal);
            y += s.sizeThatFits(proposal).height;
        }
    }
};

} // namespace orvane::testing
