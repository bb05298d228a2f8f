#pragma once

#include "platform/ui/Layout.h"

namespace orvane {

// Children in columns of one width, `spacing` apart: all of them in one row when each fits its
// share of the width, else in as few rows as keep each child fitting, filled as evenly as they
// can be; rows stand `rowSpacing` apart, each as tall as its tallest child. A child fits a width at least its ideal
// width, where the part beyond `inset` (what a tile's padding leaves for its text) may count at
// `minimumScale` of itself, as far as the text inside may shrink. With no width proposed, one row
// of columns as wide as the widest child's ideal width.
class EvenColumnsLayout final : public platform::ui::Layout {
public:
    EvenColumnsLayout(double spacing, double rowSpacing, double inset = 0, double minimumScale = 1)
        : spacing(spacing), rowSpacing(rowSpacing), inset(inset), minimumScale(minimumScale) {}

    double spacing, rowSpacing, inset, minimumScale;

    platform::ui::Size sizeThatFits(platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) override;
    void placeSubviews(const platform::ui::Rect& bounds, platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) override;
    const char* name() const override { return "EvenColumnsLayout"; }

    // How many children go to a row in `width`.
    std::size_t columns(double width, const platform::ui::LayoutSubviews& subviews) const;

private:
    double narrowest(const platform::ui::LayoutSubview& subview) const;
    double widthFor(platform::ui::ProposedSize proposal, const platform::ui::LayoutSubviews& subviews) const;
};

} // namespace orvane
