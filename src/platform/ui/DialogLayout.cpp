/*
 * Lays out a dialog's buttons and the column that holds them. Both layouts work in two passes:
 * sizeThatFits() reports a size, and placeSubviews() repeats the same measurements within the
 * bounds it gets, so the sums in the two must stay in step. The column takes its width from the
 * ideal width of its last item; for a button row that is the side-by-side width, as it is asked
 * without a proposal.
 */
#include "platform/ui/DialogLayout.h"

#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

namespace dialog_layout {

class ButtonRowLayout final : public Layout {
public:
    explicit ButtonRowLayout(double spacing) : spacing_(spacing) {}
    const char* name() const override { return "DialogButtons"; }

    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) override {
        // Leaves early because `size() - 1` is unsigned and would wrap round to a huge number for
        // no buttons.
        if (subviews.empty()) return {};
        Row row = measure(subviews);
        // Every button gets the widest one's width: ideals of 60, 80 and 70 with a spacing of 8
        // need 3 × 80 + 2 × 8 = 256. Without a finite offer that is the width, so the buttons stay
        // in a row; an offer of 200 stacks them.
        double side = row.widest * static_cast<double>(subviews.size()) + spacing_ * static_cast<double>(subviews.size() - 1);
        double width = proposal.width && std::isfinite(*proposal.width) ? *proposal.width : side;
        if (side <= width + 0.5) return {width, row.tallest};
        double height = 0;
        for (const auto& s : subviews) height += s.sizeThatFits(ProposedSize(width, std::nullopt)).height;
        return {width, height + spacing_ * static_cast<double>(subviews.size() - 1)};
    }

    void placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) override {
        if (subviews.empty()) return;
        Row row = measure(subviews);
        const double n = static_cast<double>(subviews.size());
        // The same test as in sizeThatFits(), with half a point of slack for rounding. Room to
        // spare is shared out: 316 points for three buttons and two gaps of 8 make each 100 wide.
        if (row.widest * n + spacing_ * (n - 1) <= bounds.width + 0.5) {
            double each = std::max(0.0, (bounds.width - spacing_ * (n - 1)) / n);
            double x = bounds.x;
            for (const auto& s : subviews) {
                s.place({x, bounds.y}, UnitPoint::topLeading(), ProposedSize(each, row.tallest));
                x += each + spacing_;
            }
            return;
        }
        double y = bounds.y;
        for (const auto& s : subviews) {
            ProposedSize offer(bounds.width, std::nullopt);
            s.place({bounds.x, y}, UnitPoint::topLeading(), offer);
            y += s.sizeThatFits(offer).height + spacing_;
        }
    }

private:
    struct Row {
        double widest = 0;
        double tallest = 0;
    };
    static Row measure(const LayoutSubviews& subviews) {
        Row row;
        for (const auto& s : subviews) {
            Size ideal = s.sizeThatFits(ProposedSize());
            row.widest = std::max(row.widest, ideal.width);
            row.tallest = std::max(row.tallest, ideal.height);
        }
        return row;
    }
    double spacing_;
};

class ColumnLayout final : public Layout {
public:
    // The maximum is raised to the minimum if it is smaller, since std::clamp needs its bounds in
    // order.
    ColumnLayout(double minWidth, double maxWidth, double spacing) : min_(minWidth), max_(std::max(minWidth, maxWidth)), spacing_(spacing) {}
    const char* name() const override { return "DialogColumn"; }
    std::optional<Axis> axis() const override { return Axis::vertical; }

    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) override {
        double width = widthFor(proposal, subviews);
        double height = 0;
        for (const auto& s : subviews) height += s.sizeThatFits(ProposedSize(width, std::nullopt)).height;
        if (!subviews.empty()) height += spacing_ * static_cast<double>(subviews.size() - 1);
        return {width, height};
    }

    void placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) override {
        double y = bounds.y;
        for (const auto& s : subviews) {
            ProposedSize offer(bounds.width, std::nullopt);
            // Anchored at its top centre, an item narrower than the column sits in the middle.
            s.place({bounds.midX(), y}, UnitPoint::top(), offer);
            y += s.sizeThatFits(offer).height + spacing_;
        }
    }

private:
    // With limits of 260 and 420, a last item needing 500 gives 420. An offer of 300 then narrows
    // it to 300, but one of 100 stops at 260.
    double widthFor(ProposedSize proposal, const LayoutSubviews& subviews) const {
        double needed = subviews.empty() ? 0 : subviews.back().sizeThatFits(ProposedSize()).width;
        double width = std::clamp(needed, min_, max_);
        // A window smaller than the dialog (it never is, sized to it) keeps it within.
        if (proposal.width && std::isfinite(*proposal.width) && *proposal.width > 0) width = std::min(width, std::max(min_, *proposal.width));
        return width;
    }
    double min_;
    double max_;
    double spacing_;
};

} // namespace dialog_layout

using dialog_layout::ButtonRowLayout;
using dialog_layout::ColumnLayout;

View DialogButtons(ViewList buttons, double spacing) { return CustomLayout(std::make_shared<ButtonRowLayout>(spacing), std::move(buttons)); }

View DialogColumn(ViewList items, double minWidth, double maxWidth, double spacing) {
    return CustomLayout(std::make_shared<ColumnLayout>(minWidth, maxWidth, spacing), std::move(items));
}

} // namespace orvane::platform::ui
