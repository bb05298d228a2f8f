/*
 * Takes a tree node through build, layout and drawing, and remembers enough of each to skip work
 * the next time. `resolve` stamps a node with the build in which it or something below it changed;
 * `sizeThatFits` and `place` read those stamps to decide whether remembered sizes and frames still
 * hold. Drawing and hit testing then walk the placed children. The counters for pass, epoch and
 * update are shared by all trees and have no lock, so `beginUpdate` and `beginLayoutPass` must
 * come before the work they cover, on the same thread.
 */
#include "platform/ui/Node.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cmath>

namespace orvane::platform::ui {

namespace {
// Starts at 1 because a `memoPass_` of 0 means that there is nothing remembered yet.
std::uint64_t currentLayoutPass = 1;
std::uint64_t currentUpdate = 1;
std::uint64_t currentLayoutEpoch = 0;
std::uint64_t lastLayoutEpoch = 0;

const Environment& defaultEnvironment() {
    static const Environment environment;
    return environment;
}

// Beyond this many remembered answers a node forgets them all; a window resized by hand offers
// new sizes at every step.
constexpr std::size_t maximumRemembered = 64;

double sanitizedLength(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// Infinity stays, unlike in `sanitizedLength`: a node may answer that it takes any width, but a
// placed frame has to be finite. NaN becomes 0, as it would never compare equal to a remembered
// size.
Size sanitizedSize(Size size) {
    size.width = std::isnan(size.width) || size.width < 0 ? 0 : size.width;
    size.height = std::isnan(size.height) || size.height < 0 ? 0 : size.height;
    return size;
}
double sanitizedPosition(double v) { return std::isfinite(v) ? v : 0; }
} // namespace

Node::Node(const Node& other)
    : std::enable_shared_from_this<Node>(),
      layoutPriority(other.layoutPriority),
      accessibility(other.accessibility),
      id(other.id),
      help(other.help),
      accessibilityActions(other.accessibilityActions),
      children_(other.children_) {}

Node::~Node() {
    // A copied node shares its children with the original, so a child may have another parent by
    // now; only a link to this node is cleared.
    for (const auto& child : children_)
        if (child && child->parent_ == this) child->parent_ = nullptr;
}

const Environment& Node::environment() const { return environment_ ? *environment_ : defaultEnvironment(); }

bool Node::isSteady() const {
    if (volatile_ || !resolvedBy_) return false;
    return changedPass_ != static_cast<const detail::GraphState*>(resolvedBy_)->pass();
}

void Node::keepAs(Node& parent, std::size_t index, const void* graph, std::uint64_t pass) {
    parent_ = &parent;
    slot_ = index;
    resolvedBy_ = graph;
    resolvedPass_ = pass;
}

// Stops at the first ancestor that has the mark, taking those above it as marked, so many nodes
// under one ancestor climb the shared path once.
void Node::markPath(std::uint64_t pass) {
    for (Node* n = this; n && n->pathMark_ != pass; n = n->parent_) n->pathMark_ = pass;
}

// The ancestors must forget their placement too: a steady one offered the same frame and proposal
// would return early from `place` and never reach this node.
void Node::placeAgainAtNextLayout() {
    for (Node* n = this; n; n = n->parent_) n->placedWith_.reset();
}

void Node::placeAgainWithin(const Node& around) {
    for (Node* n = this; n && n != &around; n = n->parent_) n->placedWith_.reset();
}

void Node::layoutFollowsContentChanged() {
    for (Node* n = this; n; n = n->parent_) {
        bool moves = !n->layoutFollowsContent();
        for (const auto& child : n->children_) moves = moves || child->volatile_;
        // Unchanged here, unchanged above.
        if (moves == n->volatile_) return;
        n->volatile_ = moves;
    }
}

void Node::beginUpdate() { ++currentUpdate; }

void Node::markDrawingMoved() {
    for (Node* n = this; n && n->dirtyStamp_ != currentUpdate; n = n->parent_) n->dirtyStamp_ = currentUpdate;
}

std::uint64_t Node::updateMoment() { return currentUpdate; }

void Node::beginLayoutPass(std::uint64_t epoch) {
    ++currentLayoutPass;
    currentLayoutEpoch = epoch;
}

std::uint64_t Node::newLayoutEpoch() { return ++lastLayoutEpoch; }

std::uint64_t Node::layoutEpoch() { return currentLayoutEpoch; }

void Node::resolve(ResolveContext& context, bool inPlace) {
    // Has to be worked out before the identity and environment are overwritten below.
    const bool kept = inPlace && identity_ == context.identity() && environment_ == context.environment();
    const std::size_t childCount = children_.size();
    const std::uint64_t pass = context.graph().pass();
    resolvedBy_ = &context.graph();
    resolvedPass_ = pass;
    identity_ = context.identity();
    environment_ = context.environment();
    if (Node* previous = context.graph().registerNode(*this); previous && !kept) takeOver(*previous);
    resolveContent(context);
    const bool reshaped = !kept || children_.size() != childCount;
    if (reshaped) reshapedPass_ = pass;
    bool changed = reshaped;
    volatile_ = !layoutFollowsContent();
    bool drawnAnew = false;
    // The children's stamps are final only after `resolveContent`. A change below counts as a
    // change here, which is how it reaches the root; a child that merely draws anew passes on no
    // layout change.
    for (const auto& child : children_) {
        changed = changed || child->changedPass_ == pass;
        volatile_ = volatile_ || child->volatile_;
        drawnAnew = drawnAnew || child->dirtyStamp_ == currentUpdate;
    }
    if (changed) changedPass_ = pass;
    if (changed || volatile_) placedWith_.reset();
    // A node resolved again where it was, as it was, with nothing below it to compare, draws as
    // it did: the damage tracker keeps what it recorded for it and its subtree. Comparing every
    // node a build passes through would compare a whole page each second for one changed clock.
    if (changed || volatile_ || drawnAnew || drawsGraphState()) {
        dirtyStamp_ = currentUpdate;
        subtreeReach_.reset();
    }
}

void Node::resolveContent(ResolveContext& context) {
    // Single-child wrappers hand the stack axis on; containers start afresh.
    ResolveContext inner = children_.size() == 1 ? context : context.withStackAxis(std::nullopt);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i] = inner.resolveChild(*this, children_[i], i);
}

std::uint64_t Node::buildPass() const { return resolvedBy_ ? static_cast<const detail::GraphState*>(resolvedBy_)->pass() : 0; }

// The first call in a layout pass decides whether the remembered answers hold, and later calls
// repeat that decision. If a node changed in build 7, its first pass there may clear them; a
// second pass in build 7 finds `measuredBuild_` at 7 and keeps the fresh ones, although
// `changedPass_` is still 7.
bool Node::enterLayoutPass() {
    if (memoPass_ == currentLayoutPass) return memoKept_;
    const std::uint64_t build = buildPass();
    // What it remembers holds while nothing below it changed, once measured again in this build,
    // or while it still answers as before.
    const bool keep = memoPass_ != 0 && memoEpoch_ == currentLayoutEpoch && !volatile_ && resolvedBy_ &&
                      (changedPass_ != build || measuredBuild_ == build || answersAsBefore());
    memoPass_ = currentLayoutPass;
    memoEpoch_ = currentLayoutEpoch;
    measuredBuild_ = build;
    memoKept_ = keep;
    // The limit is checked only here, so 64 answers stay, 65 are dropped, and one pass may gather
    // more. When valid answers are dropped for their number alone the result is still true, but
    // `memoPartial_` records that the node can no longer prove it answers alike.
    if (!keep || memo_.size() > maximumRemembered || guides_.size() > maximumRemembered) {
        memoPartial_ = keep;
        memo_.clear();
        guides_.clear();
    }
    return keep;
}

// A node that kept its shape answers as before if each child changed in this build does so too;
// asking a child also enters it into the layout pass.
bool Node::answersAsBefore() {
    const std::uint64_t build = buildPass();
    if (reshapedPass_ == build) return false;
    for (const auto& child : children_)
        if (child->changedPass_ == build && !child->enterLayoutPass()) return false;
    return true;
}

bool Node::reanswersAlike() {
    if (memoPartial_) return false;
    for (const auto& m : memo_)
        if (sanitizedSize(measure(m.proposal)) != m.size) return false;
    for (std::size_t i = 0; i < guides_.size(); ++i) {
        // An index and a copy stay good if `noteGuide` runs during `explicitGuide`: it may grow
        // the list, or overwrite the very value compared below.
        const GuideAsked asked = guides_[i];
        // Both kinds of alignment share one number: below 8 is horizontal, from 8 on vertical, so
        // 9 is vertical alignment 1.
        const auto now = asked.alignment < 8 ? explicitGuide(static_cast<HorizontalAlignment>(asked.alignment), asked.size)
                                             : explicitGuide(static_cast<VerticalAlignment>(asked.alignment - 8), asked.size);
        if (now != asked.value) return false;
    }
    return true;
}

void Node::noteGuide(int alignment, Size size, std::optional<double> value) {
    for (auto& asked : guides_)
        if (asked.alignment == alignment && asked.size == size) {
            asked.value = value;
            return;
        }
    guides_.push_back({alignment, size, value});
}

Size Node::sizeThatFits(ProposedSize proposal) {
    // Must come before the search, since it is what clears answers that no longer hold.
    enterLayoutPass();
    for (const auto& m : memo_)
        if (m.proposal == proposal) return m.size;
    const Size size = sanitizedSize(measure(proposal));
    memo_.push_back({proposal, size});
    return size;
}

void Node::place(const Rect& frame, ProposedSize proposal) {
    // The cleaned frame is the one compared and stored, so an x of NaN becomes 0 and still matches
    // the 0 kept from last time.
    Rect placed(sanitizedPosition(frame.x), sanitizedPosition(frame.y), sanitizedLength(frame.width), sanitizedLength(frame.height));
    // Nothing below moved since it was placed here with this proposal: its frames stand.
    if (placedWith_ && *placedWith_ == proposal && placedEpoch_ == currentLayoutEpoch && placed == frame_ && isSteady()) return;
    frame_ = placed;
    // Set before the content is placed, so a `placeAgainAtNextLayout` called from below during
    // that step is not overwritten.
    placedWith_ = proposal;
    placedEpoch_ = currentLayoutEpoch;
    subtreeReach_.reset();
    dirtyStamp_ = currentUpdate;
    placeContent(frame_, proposal);
}

void Node::placeContent(const Rect& frame, ProposedSize proposal) {
    for (auto& child : children_) child->place(frame, proposal);
}

void Node::draw(DrawContext& context) const { drawChildren(context); }

void Node::drawChildren(DrawContext& context) const {
    for (auto& child : children_) context.drawNode(*child);
}

Node* Node::hitTest(Point point) { return hitTestChildren(point); }

Node* Node::hitTestChildren(Point point) {
    // Children are drawn first to last, so the last one lies on top and is asked first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (Node* hit = (*it)->hitTest(point)) return hit;
    return nullptr;
}

double ModifierNode::effectiveLayoutPriority() const {
    // The outermost priority wins; a modifier without one passes on what its child answers,
    // through any number of such modifiers.
    return layoutPriority ? *layoutPriority : child().effectiveLayoutPriority();
}

} // namespace orvane::platform::ui
