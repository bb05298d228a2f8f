/*
 * Lays out children in a row, a column or a pile, and builds the views that do so. StackLayout
 * shares the length along its axis out in distribute, and ZStackLayout finds its frames in
 * arrange; both line children up across their guides through alignOnGuide. Sizing and placing each
 * run that pass afresh with the proposal they are given and store nothing between them, so a stack
 * placed with another proposal than it was measured with may come out in another size. The
 * functions at the end collect the child nodes and wrap one of the two layouts in a LayoutNode.
 */
#include "platform/ui/detail/Layouts.h"

#include "platform/ui/Stack.h"

#include "platform/ui/nodes/BasicNodes.h"
#include "platform/ui/nodes/LayoutNode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace orvane::platform::ui {

namespace detail {

namespace {
// Stands in where a stack was given no spacing and neither neighbour is a spacer.
constexpr double defaultSpacing = 8;

double along(Axis a, Size s) { return a == Axis::horizontal ? s.width : s.height; }
double across(Axis a, Size s) { return a == Axis::horizontal ? s.height : s.width; }
// Turns an along/across pair back into width and height, so the arithmetic below can be written
// once for both axes.
ProposedSize make(Axis a, std::optional<double> alongValue, std::optional<double> acrossValue) {
    return a == Axis::horizontal ? ProposedSize(alongValue, acrossValue) : ProposedSize(acrossValue, alongValue);
}
} // namespace

// Shifts children so that their guides fall on one line. The largest guide sets the line: guides
// 10 and 4 with lengths 12 and 20 give offsets 0 and 6, and an extent of 26, more than either
// length. Needs a length for every guide; with no guides the line is returned untouched.
AlignedLine alignOnGuide(const std::vector<double>& guides, const std::vector<double>& lengths) {
    AlignedLine line;
    if (guides.empty()) return line;
    double top = *std::max_element(guides.begin(), guides.end());
    line.offsets.resize(guides.size());
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < guides.size(); ++i) {
        line.offsets[i] = top - guides[i];
        lo = i == 0 ? line.offsets[i] : std::min(lo, line.offsets[i]);
        hi = i == 0 ? line.offsets[i] + lengths[i] : std::max(hi, line.offsets[i] + lengths[i]);
    }
    for (auto& o : line.offsets) o -= lo;
    line.extent = hi - lo;
    return line;
}

// The share of spare room that goes before the content: 0, a half or 1. Whatever is neither
// leading nor center counts as 1.
double alignmentFraction(HorizontalAlignment a) {
    return a == HorizontalAlignment::leading ? 0 : a == HorizontalAlignment::center ? 0.5 : 1;
}
// Here the fallback is 0, unlike the horizontal one: any alignment but center and bottom keeps the
// content at the top.
double alignmentFraction(VerticalAlignment a) {
    return a == VerticalAlignment::center ? 0.5 : a == VerticalAlignment::bottom ? 1 : 0;
}

// crossAlignment holds a HorizontalAlignment for a vertical stack and a VerticalAlignment for a
// horizontal one, as a plain int. The axis alone decides which it is cast back to, so the two must
// be passed to match.
StackLayout::StackLayout(Axis axis, int crossAlignment, std::optional<double> spacing, bool fillsCross)
    : axis_(axis), crossAlignment_(crossAlignment), spacing_(spacing), fillsCross_(fillsCross) {}

const char* StackLayout::name() const {
    if (fillsCross_) return axis_ == Axis::vertical ? "LazyVStack" : "LazyHStack";
    return axis_ == Axis::vertical ? "VStack" : "HStack";
}

// Settles each child's proposal, size, leading gap and cross offset, and from them the stack's own
// size. A finite offer costs three measurements a child: at zero, at infinity and at its final
// share.
StackLayout::Distribution StackLayout::distribute(ProposedSize proposal, const LayoutSubviews& subviews) const {
    Distribution d;
    std::size_t n = subviews.size();
    d.proposals.resize(n);
    d.sizes.resize(n);
    d.gaps.assign(n, 0);
    if (n == 0) return d;
    double spacingTotal = 0;
    for (std::size_t i = 1; i < n; ++i) {
        // A given spacing holds beside spacers too; only the default one drops to 0 there. The
        // first child's gap stays 0.
        double gap = spacing_ ? *spacing_ : (subviews[i - 1].isSpacer() || subviews[i].isSpacer() ? 0 : defaultSpacing);
        d.gaps[i] = gap;
        spacingTotal += gap;
    }
    std::optional<double> offered = proposal.along(axis_);
    std::optional<double> crossOffered = axis_ == Axis::horizontal ? proposal.height : proposal.width;

    // With no finite length there is nothing to divide, so every child is offered the same open
    // length and takes what it wants.
    if (!offered || !std::isfinite(*offered)) {
        for (std::size_t i = 0; i < n; ++i) {
            d.proposals[i] = make(axis_, offered, crossOffered);
            d.sizes[i] = subviews[i].sizeThatFits(d.proposals[i]);
        }
    } else {
        // Spacers yield to everything of their own priority: they are offered what the others
        // leave, so a label beside a spacer keeps its full width.
        using Rank = std::pair<double, int>;
        std::vector<double> minimum(n), flexibility(n);
        std::vector<Rank> rank(n);
        for (std::size_t i = 0; i < n; ++i) {
            minimum[i] = along(axis_, subviews[i].sizeThatFits(make(axis_, 0.0, crossOffered)));
            double maximum = along(axis_, subviews[i].sizeThatFits(make(axis_, infinity, crossOffered)));
            flexibility[i] = maximum - minimum[i];
            // Infinity less infinity is NaN, which would break the ordering the sort below relies
            // on.
            if (std::isnan(flexibility[i])) flexibility[i] = infinity;
            // Priority is compared first, so a spacer of higher priority still goes before a label
            // of lower priority.
            rank[i] = {subviews[i].priority(), subviews[i].isSpacer() ? 0 : 1};
        }
        // Ordered by std::greater, so the loop below meets the highest rank first.
        std::map<Rank, std::vector<std::size_t>, std::greater<>> groups;
        for (std::size_t i = 0; i < n; ++i) groups[rank[i]].push_back(i);
        double remaining = *offered - spacingTotal;
        for (auto& [level, members] : groups) {
            // Lower ranks keep their minimum out of this group's reach. With 200 offered, a gap of
            // 8 and a lower child that needs 40, the top group shares 152.
            double reserved = 0;
            for (std::size_t i = 0; i < n; ++i)
                if (rank[i] < level) reserved += minimum[i];
            double share = remaining - reserved;
            // Least flexible first, ties in order; each is offered an even part of what is left.
            std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
            std::size_t left = members.size();
            double used = 0;
            for (std::size_t i : members) {
                // The least flexible go first so that what they leave passes to the rest: of 292,
                // a child fixed at 50 is offered 146 and takes 50, and the next is offered 242.
                // Children may take more than offered, which can turn the share negative, hence
                // the floor at 0.
                double offer = std::max(0.0, share / static_cast<double>(left));
                d.proposals[i] = make(axis_, offer, crossOffered);
                d.sizes[i] = subviews[i].sizeThatFits(d.proposals[i]);
                share -= along(axis_, d.sizes[i]);
                used += along(axis_, d.sizes[i]);
                --left;
            }
            // Only what was really used is taken off; the reserve is worked out anew for each
            // group.
            remaining -= used;
        }
    }

    std::vector<double> guides(n), lengths(n);
    for (std::size_t i = 0; i < n; ++i) {
        lengths[i] = across(axis_, d.sizes[i]);
        if (axis_ == Axis::vertical)
            guides[i] = subviews[i].node().guide(static_cast<HorizontalAlignment>(crossAlignment_), d.sizes[i]);
        else
            guides[i] = subviews[i].node().guide(static_cast<VerticalAlignment>(crossAlignment_), d.sizes[i]);
    }
    AlignedLine line = alignOnGuide(guides, lengths);
    d.cross = line.offsets;
    // The sum of what the children took, which can exceed the length offered when their sizes do
    // not shrink to it.
    double total = spacingTotal;
    for (auto& s : d.sizes) total += along(axis_, s);
    double crossExtent = line.extent;
    // Widens to the offer but never narrows below the content; an open cross offer leaves the
    // content's own extent.
    if (fillsCross_ && crossOffered && std::isfinite(*crossOffered)) crossExtent = std::max(crossExtent, *crossOffered);
    d.size = axis_ == Axis::horizontal ? Size{total, crossExtent} : Size{crossExtent, total};
    return d;
}

Size StackLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) {
    return distribute(proposal, subviews).size;
}

// Children are laid from the start of the axis, and any spare length in the bounds stays at the
// end. Only the cross axis is shifted by the alignment.
void StackLayout::placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) {
    Distribution d = distribute(proposal, subviews);
    double crossAvailable = across(axis_, bounds.size());
    double contentCross = across(axis_, d.size);
    double fraction = axis_ == Axis::vertical ? alignmentFraction(static_cast<HorizontalAlignment>(crossAlignment_))
                                              : alignmentFraction(static_cast<VerticalAlignment>(crossAlignment_));
    double crossStart = (crossAvailable - contentCross) * fraction;
    if (fillsCross_) {
        // The lazy stack is as wide as offered: children line up inside the whole width.
        double lineExtent = 0;
        for (std::size_t i = 0; i < d.sizes.size(); ++i) lineExtent = std::max(lineExtent, d.cross[i] + across(axis_, d.sizes[i]));
        // d.size already includes the widening, so measuring against it would leave no room to
        // shift. With 300 available and a line of 100, center starts at 100.
        crossStart = (crossAvailable - lineExtent) * fraction;
    }
    double position = 0;
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        position += d.gaps[i];
        double c = crossStart + d.cross[i];
        Point origin = axis_ == Axis::vertical ? Point{bounds.x + c, bounds.y + position} : Point{bounds.x + position, bounds.y + c};
        subviews[i].place(origin, UnitPoint::topLeading(), d.proposals[i]);
        position += along(axis_, d.sizes[i]);
    }
}

// The children of the highest priority decide the size of the pile, and the others are fitted to
// it afterwards. When all priorities are equal, every child has a say.
ZStackLayout::Arrangement ZStackLayout::arrange(ProposedSize proposal, const LayoutSubviews& subviews) const {
    Arrangement a;
    std::size_t n = subviews.size();
    a.proposals.assign(n, proposal);
    a.frames.resize(n);
    if (n == 0) return a;
    double top = subviews[0].priority();
    bool mixed = false;
    for (auto& s : subviews) {
        top = std::max(top, s.priority());
        mixed = mixed || s.priority() != subviews[0].priority();
    }
    std::vector<Size> sizes(n);
    std::vector<std::size_t> leaders;
    for (std::size_t i = 0; i < n; ++i)
        if (!mixed || subviews[i].priority() == top) leaders.push_back(i);
    std::vector<double> gx, gy, w, h;
    for (std::size_t i : leaders) {
        sizes[i] = subviews[i].sizeThatFits(proposal);
        gx.push_back(subviews[i].node().guide(alignment_.horizontal, sizes[i]));
        gy.push_back(subviews[i].node().guide(alignment_.vertical, sizes[i]));
        w.push_back(sizes[i].width);
        h.push_back(sizes[i].height);
    }
    AlignedLine lx = alignOnGuide(gx, w), ly = alignOnGuide(gy, h);
    // The line's offsets are numbered by position among the leaders, the frames by child, so k and
    // i must not be swapped.
    for (std::size_t k = 0; k < leaders.size(); ++k) {
        std::size_t i = leaders[k];
        a.frames[i] = Rect(lx.offsets[k], ly.offsets[k], sizes[i].width, sizes[i].height);
    }
    a.size = {lx.extent, ly.extent};
    if (mixed) {
        // The other children are offered the box the leading ones settled on, and sit in it.
        for (std::size_t i = 0; i < n; ++i) {
            // These do not enlarge the pile and are placed by fraction, not by guide: a child 140
            // wide in a box of 120, centered, starts at -10.
            if (subviews[i].priority() == top) continue;
            a.proposals[i] = ProposedSize(a.size);
            Size s = subviews[i].sizeThatFits(a.proposals[i]);
            a.frames[i] = Rect((a.size.width - s.width) * alignmentFraction(alignment_.horizontal),
                               (a.size.height - s.height) * alignmentFraction(alignment_.vertical), s.width, s.height);
        }
    }
    return a;
}

Size ZStackLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) { return arrange(proposal, subviews).size; }

void ZStackLayout::placeSubviews(const Rect& bounds, ProposedSize proposal, const LayoutSubviews& subviews) {
    Arrangement a = arrange(proposal, subviews);
    // Moves the pile as a whole within larger or smaller bounds; the frames keep their places
    // relative to each other.
    double dx = (bounds.width - a.size.width) * alignmentFraction(alignment_.horizontal);
    double dy = (bounds.height - a.size.height) * alignmentFraction(alignment_.vertical);
    for (std::size_t i = 0; i < subviews.size(); ++i)
        subviews[i].place({bounds.x + dx + a.frames[i].x, bounds.y + dy + a.frames[i].y}, UnitPoint::topLeading(), a.proposals[i]);
}

} // namespace detail

namespace {
// lazy only reaches the layout as fillsCross; the nodes of all children are gathered here either
// way.
View stack(Axis axis, int alignment, std::optional<double> spacing, bool lazy, const ViewList& children) {
    std::vector<NodePtr> nodes;
    for (auto& v : children.views()) nodes.push_back(v.node());
    return View(std::make_shared<LayoutNode>(std::make_shared<detail::StackLayout>(axis, alignment, spacing, lazy), std::move(nodes)));
}
constexpr int centerH = static_cast<int>(HorizontalAlignment::center);
constexpr int centerV = static_cast<int>(VerticalAlignment::center);
} // namespace

// Leaving spacing out is not the same as passing 8: without it, gaps beside spacers close up.
View VStack(ViewList c) { return stack(Axis::vertical, centerH, std::nullopt, false, c); }
View VStack(HorizontalAlignment a, ViewList c) { return stack(Axis::vertical, static_cast<int>(a), std::nullopt, false, c); }
View VStack(double s, ViewList c) { return stack(Axis::vertical, centerH, s, false, c); }
View VStack(HorizontalAlignment a, double s, ViewList c) { return stack(Axis::vertical, static_cast<int>(a), s, false, c); }
View HStack(ViewList c) { return stack(Axis::horizontal, centerV, std::nullopt, false, c); }
View HStack(VerticalAlignment a, ViewList c) { return stack(Axis::horizontal, static_cast<int>(a), std::nullopt, false, c); }
View HStack(double s, ViewList c) { return stack(Axis::horizontal, centerV, s, false, c); }
View HStack(VerticalAlignment a, double s, ViewList c) { return stack(Axis::horizontal, static_cast<int>(a), s, false, c); }
View LazyVStack(HorizontalAlignment a, double s, ViewList c) { return stack(Axis::vertical, static_cast<int>(a), s, true, c); }
View LazyHStack(VerticalAlignment a, double s, ViewList c) { return stack(Axis::horizontal, static_cast<int>(a), s, true, c); }

View ZStack(ViewList c) { return ZStack(Alignment::center(), std::move(c)); }
View ZStack(Alignment a, ViewList c) {
    std::vector<NodePtr> nodes;
    for (auto& v : c.views()) nodes.push_back(v.node());
    return View(std::make_shared<LayoutNode>(std::make_shared<detail::ZStackLayout>(a), std::move(nodes)));
}

View Spacer(std::optional<double> minLength) { return View(std::make_shared<SpacerNode>(minLength)); }
View Divider() { return View(std::make_shared<DividerNode>()); }

} // namespace orvane::platform::ui
