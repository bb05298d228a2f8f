/*
 * Passes pointer, hover and key calls from the graph on to the callbacks stored in each node,
 * after checking that they apply. Pointer tracking keeps one flag from the press to the first move
 * that follows. The cursor node keeps its state in the graph's `cursorsPushed` list, which must
 * stay in step with the shared cursor stack. Both of these also register a closure with the
 * graph's lifecycle while resolving, to end a press or take back a cursor.
 */
#include "platform/ui/nodes/GestureNodes.h"

#include "platform/ui/ResolveContext.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/GraphState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::platform::ui {

// A count of zero or less is raised to 1, so it behaves as a plain single tap.
TapGestureNode::TapGestureNode(NodePtr child, std::function<void()> action, int count)
    : NodeBase(std::move(child)), action_(std::move(action)), count_(std::max(1, count)) {}

TapGestureNode::TapGestureNode(NodePtr child, std::function<void(Point)> action, int count)
    : NodeBase(std::move(child)), spatialAction_(std::move(action)), count_(std::max(1, count)) {}

void TapGestureNode::pressEnded(ViewGraph&, const PointerInput& input) {
    if (!input.inside || input.dragged || !isEnabled()) return;
    // A count of 1 accepts a click at any place in a series, while a count of 2 accepts only
    // `clickCount` 2 and ignores a third click.
    if (count_ != 1 && input.clickCount != count_) return;
    if (action_) action_();
    // Subtracting the frame's origin makes the point local: a click at (110, 60) on a frame at
    // (100, 40) reports (10, 20).
    if (spatialAction_) spatialAction_({input.location.x - frame().x, input.location.y - frame().y});
}

bool TapGestureNode::activate(ViewGraph&) {
    // Activation carries no pointer position, so a node with only a spatial action returns false,
    // as does one that wants several clicks.
    if (!isEnabled() || !action_ || count_ != 1) return false;
    action_();
    return true;
}

double DragGestureNode::dragThreshold() const {
    double d = gesture_.minimumDistance;
    // A NaN or infinite distance means the press never becomes a drag, and a negative one counts
    // as 0.
    return std::isfinite(d) ? std::max(0.0, d) : infinity;
}

void DragGestureNode::dragChanged(ViewGraph&, const PointerInput& input) {
    if (gesture_.onChanged) gesture_.onChanged(DragValue{input.start, input.location});
}

void DragGestureNode::pressEnded(ViewGraph&, const PointerInput& input) {
    if (input.dragged && gesture_.onEnded) gesture_.onEnded(DragValue{input.start, input.location});
}

void PointerTrackingNode::pressBegan(ViewGraph&, const PointerInput& input) {
    pressReported_ = input.location == input.start;
    if (tracking_.onPress) tracking_.onPress(input.screenLocation);
}

void PointerTrackingNode::dragChanged(ViewGraph&, const PointerInput& input) {
    // Clears the flag while testing it, so at most one report per press is swallowed and later
    // moves reach `onMove`.
    if (std::exchange(pressReported_, false)) return;
    if (tracking_.onMove) tracking_.onMove(input.screenLocation);
}

void PointerTrackingNode::pressEnded(ViewGraph&, const PointerInput& input) {
    pressReported_ = false;
    if (tracking_.onRelease) tracking_.onRelease(input.screenLocation);
}

void PointerTrackingNode::pressCancelled(ViewGraph&) {
    pressReported_ = false;
    if (tracking_.onCancel) tracking_.onCancel();
}

void PointerTrackingNode::resolveContent(ResolveContext& context) {
    InteractiveNode::resolveContent(context);
    // A view that goes away in the middle of a press lets go of it.
    detail::GraphState* graph = &context.graph();
    std::uint64_t id = identity();
    auto onCancel = tracking_.onCancel;
    // The closure captures the identity and a copy of the callback instead of `this`, so it does
    // not need this node object to exist when it runs.
    graph->lifecycle().touch(id, graph->pass(), graph->currentScope(), {}, [graph, id, onCancel] {
        auto& press = graph->interaction().press;
        // Only a press whose first handler is this node is dropped; one led by another node
        // carries on.
        if (!press || press->handlers.empty() || press->handlers.front() != id) return;
        // The press is cleared before the callback runs, so the callback already finds no press in
        // progress.
        press.reset();
        if (onCancel) onCancel();
    });
}

void HoverNode::hoverChanged(ViewGraph&, bool inside) {
    if (action_) action_(inside);
}

void ContinuousHoverNode::hoverChanged(ViewGraph&, bool inside) {
    // Entering is told by the first move, which carries the position.
    if (!inside && action_) action_(HoverPhase::ended());
}

void ContinuousHoverNode::hoverMoved(ViewGraph&, Point location) {
    if (action_) action_(HoverPhase::active({location.x - frame().x, location.y - frame().y}));
}

void CursorNode::resolveContent(ResolveContext& context) {
    InteractiveNode::resolveContent(context);
    // A view that goes away under the pointer takes its cursor with it.
    detail::GraphState* graph = &context.graph();
    std::uint64_t id = identity();
    graph->lifecycle().touch(id, graph->pass(), graph->currentScope(), {}, [graph, id] {
        // Popping only when an entry was erased keeps a view that the pointer had already left
        // from removing another view's cursor.
        if (std::erase(graph->interaction().cursorsPushed, id) > 0) CursorStack::shared().pop();
    });
}

void CursorNode::hoverChanged(ViewGraph& graph, bool inside) {
    auto& pushed = graph.state().interaction().cursorsPushed;
    bool isPushed = std::find(pushed.begin(), pushed.end(), identity()) != pushed.end();
    // A repeated enter or leave changes nothing, which keeps one pop for each push.
    if (inside == isPushed) return;
    if (inside) {
        pushed.push_back(identity());
        CursorStack::shared().push(cursor_);
    } else {
        std::erase(pushed, identity());
        CursorStack::shared().pop();
    }
}

bool KeyHandlerNode::handleKey(ViewGraph&, const KeyEvent& event) { return handler_ && handler_(event); }

// The walk starts at `from` itself and does not stop at the first match, so nested submit actions
// all run.
void SubmitNode::submitFrom(const Node& from) {
    for (const Node* n = &from; n; n = n->parent())
        if (auto* s = dynamic_cast<const SubmitNode*>(n)) s->submit();
}

} // namespace orvane::platform::ui
