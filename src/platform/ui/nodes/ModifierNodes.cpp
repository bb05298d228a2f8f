/*
 * Lays out views that wrap another view. Most of the wrappers turn the proposal they get into one
 * for the child, ask the child for its size and derive their own from it. Placement works out the
 * child's proposal again by the same rule, so the two steps have to stay in agreement. Alignment
 * guides come back in the child's coordinates and are shifted into the wrapper's. The environment
 * and size wrappers act through the graph while resolving, and the latter reports its size on
 * placement.
 */
#include "platform/ui/nodes/ModifierNodes.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::platform::ui {

namespace {

double fraction(HorizontalAlignment a) { return a == HorizontalAlignment::leading ? 0 : a == HorizontalAlignment::center ? 0.5 : 1; }
double fraction(VerticalAlignment a) {
    switch (a) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return 0.5;
    case VerticalAlignment::bottom: return 1;
    // Any other vertical alignment places the child in the middle.
    default: return 0.5;
    }
}

// The fraction is the share of the spare room that goes before the child: 100 wide, child 40,
// trailing gives x + 60. A child of 140, centered, starts at x - 20 and hangs over both sides
// equally.
Rect aligned(const Rect& frame, Size child, Alignment a) {
    return Rect(frame.x + (frame.width - child.width) * fraction(a.horizontal), frame.y + (frame.height - child.height) * fraction(a.vertical),
                child.width, child.height);
}

std::optional<double> finite(std::optional<double> v) {
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

} // namespace

// --- Padding

ProposedSize PaddingNode::inner(ProposedSize p) const {
    // No offer stays no offer. A real one stops at 0: 10 offered with insets of 16 in all leaves
    // 0, not -6.
    auto shrink = [](std::optional<double> v, double by) -> std::optional<double> {
        if (!v) return v;
        return std::max(0.0, *v - by);
    };
    return {shrink(p.width, insets_.leading + insets_.trailing), shrink(p.height, insets_.top + insets_.bottom)};
}

Size PaddingNode::innerSize(Size s) const {
    return {std::max(0.0, s.width - insets_.leading - insets_.trailing), std::max(0.0, s.height - insets_.top - insets_.bottom)};
}

// Negative insets make the result smaller than the child, down to 0: a child 30 wide with -20 on
// both sides measures 0.
Size PaddingNode::measure(ProposedSize p) {
    Size c = child().sizeThatFits(inner(p));
    return {std::max(0.0, c.width + insets_.leading + insets_.trailing), std::max(0.0, c.height + insets_.top + insets_.bottom)};
}

void PaddingNode::placeContent(const Rect& frame, ProposedSize p) {
    Size c = child().sizeThatFits(inner(p));
    child().place(Rect(frame.x + insets_.leading, frame.y + insets_.top, c.width, c.height), inner(p));
}

// The child counts from its own top edge, so the top inset is added: a guide at 12 under an inset
// of 8 lies at 20 here.
std::optional<double> PaddingNode::explicitGuide(VerticalAlignment a, Size s) {
    auto g = child().explicitGuide(a, innerSize(s));
    if (g) return *g + insets_.top;
    return g;
}

std::optional<double> PaddingNode::explicitGuide(HorizontalAlignment a, Size s) {
    auto g = child().explicitGuide(a, innerSize(s));
    if (g) return *g + insets_.leading;
    return g;
}

// --- Frames

Rect AligningNode::childFrame(Size size) {
    // A guide query brings a size but no proposal, so the size itself is offered to the child.
    return aligned(Rect(0, 0, size.width, size.height), child().sizeThatFits(childProposal(ProposedSize(size))), alignment_);
}

void AligningNode::placeContent(const Rect& frame, ProposedSize p) {
    ProposedSize cp = childProposal(p);
    child().place(aligned(frame, child().sizeThatFits(cp), alignment_), cp);
}

// The child's offset is negative where it is taller than the frame and not aligned to the top,
// which moves the guide up accordingly.
std::optional<double> AligningNode::explicitGuide(VerticalAlignment a, Size s) {
    Rect c = childFrame(s);
    auto g = child().explicitGuide(a, c.size());
    if (g) return *g + c.y;
    return g;
}

std::optional<double> AligningNode::explicitGuide(HorizontalAlignment a, Size s) {
    Rect c = childFrame(s);
    auto g = child().explicitGuide(a, c.size());
    if (g) return *g + c.x;
    return g;
}

FrameNode::FrameNode(NodePtr child, std::optional<double> width, std::optional<double> height, Alignment alignment)
    : NodeBase(std::move(child), alignment) {
    if (width) width_ = std::max(0.0, finiteOr(*width, 0));
    if (height) height_ = std::max(0.0, finiteOr(*height, 0));
    // NaN fills the slot of an axis without a fixed length. Animating from such a slot to a real
    // length gives no finite number, and width() and height() then fall back to the target length.
    double none = std::numeric_limits<double>::quiet_NaN();
    animated_ = detail::AnimatedValue({width_.value_or(none), height_.value_or(none)}, 2);
}

void FrameNode::resolveContent(ResolveContext& context) {
    animated_.bind(context, identity(), 1);
    Node::resolveContent(context);
}

std::optional<double> FrameNode::width() const {
    if (!width_) return std::nullopt;
    double w = animated_.value()[0];
    // An animation can overshoot below 0; the frame then shows 0.
    return std::isfinite(w) ? std::max(0.0, w) : *width_;
}

std::optional<double> FrameNode::height() const {
    if (!height_) return std::nullopt;
    double h = animated_.value()[1];
    return std::isfinite(h) ? std::max(0.0, h) : *height_;
}

ProposedSize FrameNode::childProposal(ProposedSize p) const {
    auto w = width(), h = height();
    return {w ? w : p.width, h ? h : p.height};
}

// A fixed axis reports its own length whatever the child takes: a child 140 wide in a frame of 100
// measures 100 and overhangs.
Size FrameNode::measure(ProposedSize p) {
    Size c = child().sizeThatFits(childProposal(p));
    return {width().value_or(c.width), height().value_or(c.height)};
}

FlexibleFrameNode::FlexibleFrameNode(NodePtr child, const Frame& f) : NodeBase(std::move(child), f.alignment) {
    // NaN counts as not given and a negative length as 0, while infinity passes through for the
    // maximum.
    auto length = [](std::optional<double> v) -> std::optional<double> {
        if (!v || std::isnan(*v)) return std::nullopt;
        return std::max(0.0, *v);
    };
    // A minimum has to be a real length; only a maximum may be infinite.
    w_ = {finite(length(f.minWidth)), finite(length(f.idealWidth)), length(f.maxWidth)};
    h_ = {finite(length(f.minHeight)), finite(length(f.idealHeight)), length(f.maxHeight)};
    // A maximum below the minimum is raised to it.
    if (w_.min && w_.max && *w_.max < *w_.min) w_.max = w_.min;
    if (h_.min && h_.max && *h_.max < *h_.min) h_.max = h_.min;
}

ProposedSize FlexibleFrameNode::childProposal(ProposedSize p) const {
    // The ideal length stands in for a missing offer. With neither, the axis stays open and the
    // bounds are not applied.
    auto axis = [](std::optional<double> v, const Bounds& b) -> std::optional<double> {
        if (!v) v = b.ideal;
        if (!v) return v;
        double x = *v;
        if (b.min) x = std::max(x, *b.min);
        if (b.max) x = std::min(x, *b.max);
        return x;
    };
    return {axis(p.width, w_), axis(p.height, h_)};
}

Size FlexibleFrameNode::measure(ProposedSize p) {
    Size c = child().sizeThatFits(childProposal(p));
    // A minimum lets the frame shrink below the child to the offer: minimum 50, child 120, offer
    // 80 gives 80, and offer 20 gives 50. A maximum lets it grow past the child: maximum 200,
    // child 120, offer 300 gives 200.
    auto axis = [](std::optional<double> offered, double childLength, const Bounds& b) {
        if (!offered && b.ideal) return *b.ideal;
        if (!b.min && !b.max) return childLength;
        double proposal = offered.value_or(childLength);
        double r = childLength;
        if (b.min) r = std::max(*b.min, std::min(r, proposal));
        if (b.max) r = std::min(*b.max, std::max(r, proposal));
        return r;
    };
    return {axis(p.width, c.width, w_), axis(p.height, c.height, h_)};
}

// --- Fixed size

ProposedSize FixedSizeNode::childProposal(ProposedSize p) const {
    return {h_ ? std::nullopt : p.width, v_ ? std::nullopt : p.height};
}

Size FixedSizeNode::measure(ProposedSize p) { return child().sizeThatFits(childProposal(p)); }

// The child keeps the size it chose, even where that reaches past the frame.
void FixedSizeNode::placeContent(const Rect& frame, ProposedSize p) {
    ProposedSize cp = childProposal(p);
    Size c = child().sizeThatFits(cp);
    child().place(Rect(frame.x, frame.y, c.width, c.height), cp);
}

// --- Background and overlay

BackgroundNode::BackgroundNode(NodePtr content, NodePtr decoration, Alignment alignment, bool overlay)
    : alignment_(alignment), overlay_(overlay) {
    // The order is fixed: content() and decoration() read slots 0 and 1, and resolving uses the
    // same indices.
    children_ = {std::move(content), std::move(decoration)};
}

double BackgroundNode::effectiveLayoutPriority() const { return layoutPriority ? *layoutPriority : content().effectiveLayoutPriority(); }

void BackgroundNode::resolveContent(ResolveContext& context) {
    children_[0] = context.resolveChild(*this, children_[0], 0);
    // The decoration is not an element of the surrounding stack, so it resolves without that
    // stack's axis.
    children_[1] = context.withStackAxis(std::nullopt).resolveChild(*this, children_[1], 1);
}

void BackgroundNode::placeContent(const Rect& frame, ProposedSize p) {
    content().place(frame, p);
    // The decoration is offered the final frame, not the original proposal. It has no part in
    // measuring, so a larger one overhangs without changing the layout.
    ProposedSize offer(frame.size());
    decoration().place(aligned(frame, decoration().sizeThatFits(offer), alignment_), offer);
}

void BackgroundNode::draw(DrawContext& context) const {
    if (overlay_) {
        context.drawNode(content());
        context.drawNode(decoration());
    } else {
        context.drawNode(decoration());
        context.drawNode(content());
    }
}

// Asks in the reverse of the drawing order, so what is drawn on top gets the point first.
Node* BackgroundNode::hitTest(Point point) {
    Node& first = overlay_ ? decoration() : content();
    Node& second = overlay_ ? content() : decoration();
    if (Node* hit = first.hitTest(point)) return hit;
    return second.hitTest(point);
}

// --- Aspect ratio

ProposedSize AspectRatioNode::childProposal(ProposedSize p) {
    double r = ratio_.value_or(0);
    if (!ratio_) {
        Size ideal = child().sizeThatFits(ProposedSize());
        r = ideal.height > 0 ? ideal.width / ideal.height : 1;
    }
    // Written as a negation so that NaN is caught too.
    if (!(r > 0) || !std::isfinite(r)) r = 1;
    auto w = finite(p.width), h = finite(p.height);
    if (w && h) {
        // For 300 by 100 and a ratio of 2, the box is wider (3 > 2): fit keeps the height and
        // gives 200 by 100, fill keeps the width and gives 300 by 150. The 1e-9 avoids dividing by
        // a height of 0.
        bool wider = *w / std::max(*h, 1e-9) > r;
        if (mode_ == ContentMode::fit) return wider ? ProposedSize(*h * r, *h) : ProposedSize(*w, *w / r);
        return wider ? ProposedSize(*w, *w / r) : ProposedSize(*h * r, *h);
    }
    // With one finite length the other follows from the ratio; with none, the child's ideal width
    // sets both.
    if (w) return {*w, *w / r};
    if (h) return {*h * r, *h};
    Size ideal = child().sizeThatFits(ProposedSize());
    return {ideal.width, ideal.width / r};
}

Size AspectRatioNode::measure(ProposedSize p) { return child().sizeThatFits(childProposal(p)); }

void AspectRatioNode::placeContent(const Rect& frame, ProposedSize p) {
    ProposedSize cp = childProposal(p);
    child().place(aligned(frame, child().sizeThatFits(cp), Alignment::center()), cp);
}

// --- Alignment guides

std::optional<double> AlignmentGuideNode::explicitGuide(VerticalAlignment a, Size s) {
    // Only the alignment named here is computed; other guides come from the child unchanged.
    if (v_ && *v_ == a && compute_) return compute_(ViewDimensions{s, &child()});
    return child().explicitGuide(a, s);
}

std::optional<double> AlignmentGuideNode::explicitGuide(HorizontalAlignment a, Size s) {
    if (h_ && *h_ == a && compute_) return compute_(ViewDimensions{s, &child()});
    return child().explicitGuide(a, s);
}

// --- Environment

void EnvironmentNode::resolveContent(ResolveContext& context) {
    // The shared pointer goes along with the function because std::function objects cannot be
    // compared with each other, while pointers can.
    auto environment = context.graph().derivedEnvironment(identity(), context.environment(), change_, *change_);
    children_[0] = context.withEnvironment(std::move(environment)).resolveChild(*this, children_[0], 0);
}

// --- Size reader

void SizeReaderNode::resolveContent(ResolveContext& context) {
    // Kept for placeContent, which gets no context.
    graph_ = &context.graph();
    scope_ = graph_->currentScope();
    // A placement that keeps its frame reports nothing new.
    graph_->keepSizeReport(identity());
    ModifierNode::resolveContent(context);
}

void SizeReaderNode::placeContent(const Rect& frame, ProposedSize p) {
    child().place(frame, p);
    // Comes after the child's placement, so size readers deeper in the subtree have their turn
    // first. A node that was never resolved has no graph and reports nothing.
    if (graph_) graph_->reportSize(identity(), scope_, frame.size(), action_);
}

} // namespace orvane::platform::ui
