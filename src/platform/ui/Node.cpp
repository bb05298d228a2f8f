#include "platform/ui/Node.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cmath>

namespace orvane::platform::ui {

namespace {
std::uint64_t currentLayoutPass = 1;
std::uint64_t currentUpdate = 1;
std::uint64_t currentLayoutEpoch = 0;
std::uint64_t lastLayoutEpoch = 0;

const Environment& defaultEnvironment() {
    static const Environment environment;
    return environment;
}

double sanitizedLength(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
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

void Node::markPath(std::uint64_t pass) {
    for (Node* n = this; n && n->pathMark_ != pass; n = n->parent_) n->pathMark_ = pass;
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

void Node::resolve(ResolveContext& context, bool inPlace) {
    const bool kept = inPlace && identity_ == context.identity() && environment_ == context.environment();
    const std::size_t childCount = children_.size();
    const std::uint64_t pass = context.graph().pass();
    resolvedBy_ = &context.graph();
    resolvedPass_ = pass;
    identity_ = context.identity();
    environment_ = context.environment();
    subtreeReach_.reset();
    dirtyStamp_ = currentUpdate;
    context.graph().registerNode(*this);
    resolveContent(context);
    bool changed = !kept || children_.size() != childCount;
    volatile_ = !layoutFollowsContent();
    for (const auto& child : children_) {
        changed = changed || child->changedPass_ == pass;
        volatile_ = volatile_ || child->volatile_;
    }
    if (changed) changedPass_ = pass;
    if (changed || volatile_) {
        memoPass_ = 0;
        placedWith_.reset();
    }
}

void Node::resolveContent(ResolveContext& context) {
    // Single-child wrappers hand the stack axis on; containers start afresh.
    ResolveContext inner = children_.size() == 1 ? context : context.withStackAxis(std::nullopt);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i] = inner.resolveChild(*this, children_[i], i);
}

Size Node::sizeThatFits(ProposedSize proposal) {
    if (memoPass_ != currentLayoutPass) {
        // A steady subtree measures as it did in its last layout of the same epoch: the sizes that
        // layout asked for are kept, the rest forgotten.
        if (isSteady() && memoPass_ != 0 && memoEpoch_ == currentLayoutEpoch)
            std::erase_if(memo_, [&](const Measured& m) { return m.usedIn != memoPass_; });
        else
            memo_.clear();
        memoPass_ = currentLayoutPass;
        memoEpoch_ = currentLayoutEpoch;
    }
    for (auto& m : memo_)
        if (m.proposal == proposal) {
            m.usedIn = currentLayoutPass;
            return m.size;
        }
    Size size = measure(proposal);
    size.width = std::isnan(size.width) || size.width < 0 ? 0 : size.width;
    size.height = std::isnan(size.height) || size.height < 0 ? 0 : size.height;
    memo_.push_back({proposal, size, currentLayoutPass});
    return size;
}

void Node::place(const Rect& frame, ProposedSize proposal) {
    Rect placed(sanitizedPosition(frame.x), sanitizedPosition(frame.y), sanitizedLength(frame.width), sanitizedLength(frame.height));
    // Nothing below moved since it was placed here with this proposal: its frames stand.
    if (placedWith_ && *placedWith_ == proposal && placedEpoch_ == currentLayoutEpoch && placed == frame_ && isSteady()) return;
    frame_ = placed;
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
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (Node* hit = (*it)->hitTest(point)) return hit;
    return nullptr;
}

double ModifierNode::effectiveLayoutPriority() const {
    return layoutPriority ? *layoutPriority : child().effectiveLayoutPriority();
}

} // namespace orvane::platform::ui
