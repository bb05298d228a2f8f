/*
 * Ties a value held by a node to a track in the graph's animator: binding hands over the target,
 * reading samples the track at the graph's frame time.
 */
#include "platform/ui/detail/AnimatedValue.h"

#include "platform/ui/ResolveContext.h"
#include "platform/ui/ViewID.h"
#include "platform/ui/detail/GraphState.h"

namespace orvane::platform::ui::detail {

void AnimatedValue::bind(ResolveContext& context, std::uint64_t identity, std::uint64_t slot) {
    GraphState& graph = context.graph();
    graph_ = &graph;
    key_ = hashCombine(identity, slot ^ 0xA11A7EDull);
    std::optional<Animation> animation = context.environment()->reduceMotion ? std::nullopt : context.animation();
    graph.animator().target(key_, target_, count_, animation, graph.frameTime(), graph.pass(), graph.currentScope(),
                            changes_ == Changes::drawing ? identity : 0);
}

// Before the first bind there is no graph, so the plain target is returned.
Animator::Values AnimatedValue::value() const { return graph_ ? graph_->animator().sample(key_, graph_->frameTime(), target_) : target_; }

} // namespace orvane::platform::ui::detail
