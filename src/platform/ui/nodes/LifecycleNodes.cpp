/*
 * Ties views to state the graph keeps under their identity. Appear, change and task actions go to
 * the graph's lifecycle records before the child resolves. An animation wrapper resolves its
 * subtree with an animation when its value changed, and a transition below reads that to run its
 * presence from 0 to 1. Drawing turns presence into how far out the view stands.
 */
#include "platform/ui/nodes/LifecycleNodes.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cairo.h>

#include <algorithm>

namespace orvane::platform::ui {

void LifecycleNode::resolveContent(ResolveContext& context) {
    context.graph().lifecycle().touch(identity(), context.graph().pass(), context.graph().currentScope(), onAppear_, onDisappear_);
    Node::resolveContent(context);
}

void ChangeNode::resolveContent(ResolveContext& context) {
    context.graph().lifecycle().change(identity(), context.graph().pass(), context.graph().currentScope(), value_, action_);
    Node::resolveContent(context);
}

void TaskNode::resolveContent(ResolveContext& context) {
    context.graph().lifecycle().task(identity(), context.graph().pass(), context.graph().currentScope(), id_, work_);
    Node::resolveContent(context);
}

void AnimationNode::resolveContent(ResolveContext& context) {
    bool changed = context.graph().lifecycle().changed(identity(), context.graph().pass(), context.graph().currentScope(), value_);
    ResolveContext inner = changed ? context.withAnimation(animation_) : context;
    children_[0] = inner.resolveChild(*this, children_[0], 0);
}

void TransitionNode::resolveContent(ResolveContext& context) {
    auto& graph = context.graph();
    // Asked before touchTransition registers this node, or a new view could count as seen and skip
    // its insertion.
    bool entering = !graph.transitionSeen(identity());
    std::vector<std::uint64_t> ancestors;
    for (Node* n = parent(); n; n = n->parent()) ancestors.push_back(n->identity());
    graph.touchTransition(identity(), this, std::move(ancestors));
    // Rests at 1, fully present: with no animation, or with reduceMotion set, the view stands in
    // place at once.
    presence_ = detail::AnimatedValue({1}, 1);
    std::optional<Animation> animation = context.environment()->reduceMotion ? std::nullopt : context.animation();
    if (entering && animation && !transition_.isIdentity()) {
        std::uint64_t key = hashCombine(identity(), 0x7A2E5ull ^ 0xA11A7EDull);
        graph.animator().start(key, {0}, {1}, 1, *animation, graph.frameTime(), graph.pass(), graph.currentScope());
    }
    presence_.bind(context, identity(), 0x7A2E5ull);
    Node::resolveContent(context);
}

// An amount of 0 is in place, 1 fully out. Transforms add up in list order: after a scale to 0.5,
// an offset of 20 moves the view by 10 at amount 1.
void TransitionNode::drawWith(DrawContext& context, const std::vector<Transition::Effect>& effects, double amount) const {
    amount = std::clamp(amount, 0.0, 1.0);
    if (amount <= 0 || effects.empty()) return context.drawNode(child());
    cairo_t* cr = context.cairo();
    double alpha = 1;
    cairo_save(cr);
    const Rect& f = frame();
    for (auto& e : effects) {
        switch (e.kind) {
        case Transition::Effect::Kind::opacity: alpha *= 1 - amount; break;
        case Transition::Effect::Kind::scale: {
            double s = 1 + (e.scale - 1) * amount;
            cairo_translate(cr, f.midX(), f.midY());
            // Cairo refuses a matrix it cannot invert, so a scale towards 0 stops at 1e-6.
            cairo_scale(cr, std::max(s, 1e-6), std::max(s, 1e-6));
            cairo_translate(cr, -f.midX(), -f.midY());
            break;
        }
        case Transition::Effect::Kind::offset: cairo_translate(cr, e.offset.x * amount, e.offset.y * amount); break;
        case Transition::Effect::Kind::move: {
            // Moves by the view's own size: 200 wide, trailing, amount 0.25 gives 50 to the right.
            // Leading wins over trailing, top over bottom.
            double dx = contains(e.edge, Edges::leading) ? -f.width : contains(e.edge, Edges::trailing) ? f.width : 0;
            double dy = contains(e.edge, Edges::top) ? -f.height : contains(e.edge, Edges::bottom) ? f.height : 0;
            cairo_translate(cr, dx * amount, dy * amount);
            break;
        }
        }
    }
    context.beginTransform();
    // The group fades the subtree as one picture, so overlapping parts do not show through each
    // other. The outer alpha is 1 inside it, because it is multiplied in at the paint and would
    // otherwise count twice.
    if (alpha < 1) {
        double saved = context.alpha();
        cairo_push_group(cr);
        context.setAlpha(1);
        context.drawNode(child());
        context.setAlpha(saved);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha * saved);
    } else {
        context.drawNode(child());
    }
    context.endTransform();
    cairo_restore(cr);
}

// A presence of 0.25 is 0.75 of the way out, so insertion effects run back towards rest.
void TransitionNode::draw(DrawContext& context) const { drawWith(context, transition_.insertion(), 1 - presence_.first()); }

void TransitionNode::drawRemoval(DrawContext& context, double amount) const { drawWith(context, transition_.removal(), amount); }

} // namespace orvane::platform::ui
