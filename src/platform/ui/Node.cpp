#include "platform/ui/Node.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cmath>

namespace orvane::platform::ui {

namespace {
std::uint64_t currentLayoutPass = 1;

const Environment& defaultEnvironment() {
    static const Environment environment;
    return environment;
}

double sanitizedLength(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
double sanitizedPosition(double v) { return std::isfinite(v) ? v : 0; }
} // namespace

Node::Node(const Node& other)
    : layoutPriority(other.layoutPriority),
      accessibility(other.accessibility),
      id(other.id),
      help(other.help),
      accessibilityActions(other.accessibilityActions),
      children_(other.children_) {}

const Environment& Node::environment() const { return environment_ ? *environment_ : defaultEnvironment(); }

void Node::beginLayoutPass() { ++currentLayoutPass; }

void Node::resolve(ResolveContext& context) {
    resolvedBy_ = &context.graph();
    resolvedPass_ = context.graph().pass();
    identity_ = context.identity();
    environment_ = context.environment();
    memoPass_ = 0;
    subtreeReach_.reset();
    resolveContent(context);
}

void Node::resolveContent(ResolveContext& context) {
    // Single-child wrappers hand the stack axis on; containers start afresh.
    ResolveContext inner = children_.size() == 1 ? context : context.withStackAxis(std::nullopt);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i] = inner.resolveChild(*this, children_[i], i);
}

Size Node::sizeThatFits(ProposedSize proposal) {
    if (memoPass_ != currentLayoutPass) {
        memoPass_ = currentLayoutPass;
        memoCount_ = 0;
        memoNext_ = 0;
    }
    for (std::uint8_t i = 0; i < memoCount_; ++i)
        if (memo_[i].proposal == proposal) return memo_[i].size;
    Size size = measure(proposal);
    size.width = std::isnan(size.width) || size.width < 0 ? 0 : size.width;
    size.height = std::isnan(size.height) || size.height < 0 ? 0 : size.height;
    memo_[memoNext_] = {proposal, size};
    memoNext_ = static_cast<std::uint8_t>((memoNext_ + 1) % memo_.size());
    if (memoCount_ < memo_.size()) ++memoCount_;
    return size;
}

void Node::place(const Rect& frame, ProposedSize proposal) {
    frame_ = Rect(sanitizedPosition(frame.x), sanitizedPosition(frame.y), sanitizedLength(frame.width), sanitizedLength(frame.height));
    subtreeReach_.reset();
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
