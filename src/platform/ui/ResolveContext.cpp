#include "platform/ui/ResolveContext.h"

#include "platform/ui/Node.h"
#include "platform/ui/ViewID.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/BasicNodes.h"

namespace orvane::platform::ui {

ResolveContext::ResolveContext(detail::GraphState& graph, std::shared_ptr<const Environment> environment, std::uint64_t identity)
    : graph_(&graph), environment_(std::move(environment)), identity_(identity) {}

ResolveContext ResolveContext::withEnvironment(std::shared_ptr<const Environment> environment) const {
    ResolveContext c = *this;
    c.environment_ = std::move(environment);
    return c;
}

ResolveContext ResolveContext::withStackAxis(std::optional<Axis> axis) const {
    ResolveContext c = *this;
    c.stackAxis_ = axis;
    return c;
}

ResolveContext ResolveContext::withIdentity(std::uint64_t identity) const {
    ResolveContext c = *this;
    c.identity_ = identity;
    return c;
}

ResolveContext ResolveContext::withAnimation(std::optional<Animation> animation) const {
    ResolveContext c = *this;
    c.animation_ = std::move(animation);
    return c;
}

std::shared_ptr<Node> ResolveContext::resolveChild(Node& parent, std::shared_ptr<Node> child, std::size_t index) const {
    if (!child) child = std::make_shared<EmptyNode>();
    // Kept at the same place since it was last resolved (a parent pointer never outlives its
    // parent): what it measured may still hold.
    bool inPlace = child->parent_ == &parent && child->slot_ == index && child->resolvedBy_ == graph_;
    // A node already placed in this build, or in another graph's tree, is copied, as is every
    // node while views with transitions need the tree they leave. While a build keeps views whole
    // without visiting them, a node of this graph that moves may still sit in one of them.
    if (child->resolvedBy_ && (child->resolvedBy_ != graph_ || child->resolvedPass_ == graph_->pass() || graph_->keepsPreviousTree() ||
                               (!inPlace && graph_->keepsUnvisited()))) {
        child = child->clone();
        inPlace = false;
    }
    // An explicit id replaces the position, so state follows the id when siblings move.
    std::uint64_t identity = child->id ? hashCombine(identity_, child->id->hash ^ 0xA5A5A5A5A5A5A5A5ull)
                                       : hashCombine(identity_, static_cast<std::uint64_t>(index));
    ResolveContext context = withIdentity(identity);
    child->parent_ = &parent;
    child->slot_ = index;
    graph_->noteAnimation(identity, animation_);
    child->resolve(context, inPlace);
    return child;
}

} // namespace orvane::platform::ui
