#pragma once

#include "platform/ui/Grid.h"
#include "platform/ui/Layout.h"

#include <optional>
#include <vector>

namespace orvane::platform::ui::detail {

// Vertical and horizontal stacks (and their lazy forms, which take the whole cross length).
class StackLayout final : public Layout {
public:
    StackLayout(Axis axis, int crossAlignment, std::optional<double> spacing, bool fillsCross);
    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) override;
    void placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) override;
    std::optional<Axis> axis() const override { return axis_; }
    const char* name() const override;

private:
    struct Distribution {
        std::vector<ProposedSize> proposals;
        std::vector<Size> sizes;
        std::vector<double> gaps;   // gaps[i] precedes child i
        std::vector<double> cross;  // cross offsets
        Size size;
    };
    Distribution distribute(ProposedSize proposal, const LayoutSubviews& subviews) const;

    Axis axis_;
    int crossAlignment_;  // HorizontalAlignment for vertical stacks, VerticalAlignment otherwise
    std::optional<double> spacing_;
    bool fillsCross_;
};

class ZStackLayout final : public Layout {
public:
    explicit ZStackLayout(Alignment alignment) : alignment_(alignment) {}
    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) override;
    void placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) override;
    const char* name() const override { return "ZStack"; }

private:
    struct Arrangement {
        std::vector<ProposedSize> proposals;
        std::vector<Rect> frames;
        Size size;
    };
    Arrangement arrange(ProposedSize proposal, const LayoutSubviews& subviews) const;
    Alignment alignment_;
};

class GridLayout final : public Layout {
public:
    GridLayout(std::vector<GridItem> columns, double spacing, HorizontalAlignment alignment);
    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) override;
    void placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) override;
    const char* name() const override { return "LazyVGrid"; }

    struct Column {
        double width;
        double spacingAfter;
        Alignment alignment;
    };
    // The columns for an offered width (the minimum widths when none is offered).
    std::vector<Column> columnsFor(std::optional<double> width) const;

private:
    std::vector<GridItem> items_;
    double spacing_;
    HorizontalAlignment alignment_;
};

class FlowLayout final : public Layout {
public:
    FlowLayout(double horizontalSpacing, double verticalSpacing, HorizontalAlignment rowAlignment, VerticalAlignment itemAlignment);
    Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) override;
    void placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) override;
    const char* name() const override { return "Flow"; }

private:
    struct Row {
        std::vector<std::size_t> items;
        double width = 0;
        double height = 0;
    };
    std::vector<Row> rows(std::optional<double> width, const LayoutSubviews& subviews, std::vector<ProposedSize>& proposals,
                          std::vector<Size>& sizes) const;
    double hSpacing_, vSpacing_;
    HorizontalAlignment rowAlignment_;
    VerticalAlignment itemAlignment_;
};

// Offsets that line children up on a guide: given each child's guide value, returns each
// child's offset from the common origin and the extent they cover together.
struct AlignedLine {
    std::vector<double> offsets;
    double extent = 0;
};
AlignedLine alignOnGuide(const std::vector<double>& guides, const std::vector<double>& lengths);
// Where a block of `content` length sits in `available` for an alignment fraction.
double alignmentFraction(HorizontalAlignment a);
double alignmentFraction(VerticalAlignment a);

} // namespace orvane::platform::ui::detail
