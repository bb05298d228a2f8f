#pragma once

#include "platform/ui/Layout.h"

namespace orvane {

// The Projects page's two panels: side by side in equal columns `spacing` apart when there are
// two or more and the width is at least 860 points, else stacked, each as tall as it wants. With
// no width proposed it lays out for 860.
class ProjectPanelsLayout final : public platform::ui::Layout {
public:
    explicit ProjectPanelsLayout(double spacing) : spacing(spacing) {}

    double spacing;

    platform::ui::Size sizeThatFits(platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) override;
    void placeSubviews(const platform::ui::Rect& bounds, platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) override;
    const char* name() const override { return "ProjectPanelsLayout"; }

    // The narrowest width that shows two columns.
    static constexpr double twoColumnWidth = 860;
};

} // namespace orvane
