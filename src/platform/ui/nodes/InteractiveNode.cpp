/*
 * Supplies the defaults that make an input node transparent to layout: size, placement, priority
 * and alignment guides all come from its single child. Without a child, it measures as zero and
 * offers no guides.
 */
#include "platform/ui/nodes/InteractiveNode.h"

#include "platform/ui/ResolveContext.h"

namespace orvane::platform::ui {

InteractiveNode::InteractiveNode(NodePtr child) {
    // A null child is never stored, so `content()` can rely on an empty list to mean there is
    // none.
    if (child) children_.push_back(std::move(child));
}

double InteractiveNode::dragThreshold() const { return infinity; }

void InteractiveNode::attach(ResolveContext& context) {
    graph_ = &context.graph();
    if (isFollowedAfterUpdates()) graph_->follow(identity());
}

void InteractiveNode::resolveContent(ResolveContext& context) {
    // Comes first so that the graph pointer is set before the content resolves.
    attach(context);
    Node::resolveContent(context);
}

double InteractiveNode::effectiveLayoutPriority() const {
    // A priority set on this node wins over the child's, even when it is 0.
    if (layoutPriority) return *layoutPriority;
    return content() ? content()->effectiveLayoutPriority() : 0;
}

std::optional<double> InteractiveNode::explicitGuide(VerticalAlignment a, Size s) {
    return content() ? content()->explicitGuide(a, s) : std::nullopt;
}

std::optional<double> InteractiveNode::explicitGuide(HorizontalAlignment a, Size s) {
    return content() ? content()->explicitGuide(a, s) : std::nullopt;
}

Size InteractiveNode::measure(ProposedSize proposal) {
    Node* c = content();
    return c ? c->sizeThatFits(proposal) : Size{};
}

void InteractiveNode::placeContent(const Rect& frame, ProposedSize proposal) {
    if (Node* c = content()) c->place(frame, proposal);
}

} // namespace orvane::platform::ui
