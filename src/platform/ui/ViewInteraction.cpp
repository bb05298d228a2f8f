// The interaction modifiers every view has: gestures, keys, focus, lifecycle and animation.

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/WrapNode.h"
#include "platform/ui/nodes/GestureNodes.h"
#include "platform/ui/nodes/LifecycleNodes.h"
#include "platform/ui/nodes/ModifierNodes.h"

namespace orvane::platform::ui::modify {

using detail::wrapNode;

namespace {
// The node's actions, copied before a change: a view value shares its node's actions with the
// values it was made from.
AccessibilityActions& ownActions(Node& node) {
    // A node without actions gets an empty set, so callers can fill in one member without testing
    // for null.
    auto actions = node.accessibilityActions ? std::make_shared<AccessibilityActions>(*node.accessibilityActions)
                                             : std::make_shared<AccessibilityActions>();
    // Taken before the pointer is moved into the node. The move hands over ownership but leaves
    // the object where it is, so the reference stays good for as long as the node keeps this set.
    AccessibilityActions& own = *actions;
    node.accessibilityActions = std::move(actions);
    return own;
}
} // namespace

// Either callback may be empty, and an empty one leaves the present action alone. Applying this
// once with only adjust and again with only activate therefore ends with both, since ownActions
// starts from a copy of the earlier set.
View accessibilityActions(const View& v, std::function<void(AccessibilityAdjustment)> adjust, std::function<void()> activate) {
    View result = v;
    Node& node = result.mutableNode();
    AccessibilityActions& actions = ownActions(node);
    if (adjust) {
        actions.adjust = std::move(adjust);
        // Or-ed in so the traits already on the node stay, and only when there is an adjust action
        // to back it.
        node.accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::adjustable);
    }
    if (activate) actions.activate = std::move(activate);
    return result;
}

// Unlike the two callbacks above, set is stored without a test: passing an empty one replaces an
// earlier setter with nothing. The adjust and activate actions carry over through the copy.
View accessibilityRange(const View& v, AccessibilityRange range, std::function<void(double)> set) {
    View result = v;
    Node& node = result.mutableNode();
    ownActions(node).setValue = std::move(set);
    node.accessibility.range = range;
    return result;
}

// Both tap modifiers build the same node type; the callback's signature, with or without a Point,
// picks the constructor.
View onTapGesture(const View& v, std::function<void()> action, int count) { return wrapNode<TapGestureNode>(v, std::move(action), count); }
View onSpatialTap(const View& v, std::function<void(Point)> action, int count) {
    return wrapNode<TapGestureNode>(v, std::move(action), count);
}
View gesture(const View& v, DragGesture drag) { return wrapNode<DragGestureNode>(v, std::move(drag)); }
View trackingPointer(const View& v, PointerTracking tracking) { return wrapNode<PointerTrackingNode>(v, std::move(tracking)); }
View onHover(const View& v, std::function<void(bool)> action) { return wrapNode<HoverNode>(v, std::move(action)); }
View onContinuousHover(const View& v, std::function<void(const HoverPhase&)> action) {
    return wrapNode<ContinuousHoverNode>(v, std::move(action));
}
View cursor(const View& v, PointerShape cursor) { return wrapNode<CursorNode>(v, cursor); }
View onWindowEvent(const View& v, std::function<void(const WindowEvent&)> monitor) { return wrapNode<WindowEventMonitorNode>(v, std::move(monitor)); }

View buttonStyle(const View& v, const ButtonStyle& style) {
    // Copied once up front, so the caller's style need not outlive this call. The lambda holds the
    // shared pointer, and each run hands the environment that same immutable object rather than a
    // new copy.
    auto shared = std::make_shared<const ButtonStyle>(style);
    return transformEnvironment(v, [shared](Environment& e) { e.buttonStyle = shared; });
}

View keyboardShortcut(const View& v, KeyboardShortcut shortcut) { return wrapNode<KeyboardShortcutNode>(v, shortcut); }
View focusable(const View& v, bool focusable) { return wrapNode<FocusableNode>(v, focusable); }
View prefersDefaultFocus(const View& v) { return wrapNode<DefaultFocusNode>(v); }
// The focus state stays with the caller: the node is given one function that returns a bool and
// one that takes it, not a value of its own.
View focusBinding(const View& v, std::function<bool()> wants, std::function<void(bool)> set) {
    return wrapNode<FocusBindingNode>(v, std::move(wants), std::move(set));
}
View onKeyPress(const View& v, std::function<bool(const KeyEvent&)> handler) { return wrapNode<KeyHandlerNode>(v, std::move(handler)); }
View onKeyPreview(const View& v, std::function<bool(const KeyEvent&)> handler) { return wrapNode<KeyPreviewNode>(v, std::move(handler)); }
View onSubmit(const View& v, std::function<void()> action) { return wrapNode<SubmitNode>(v, std::move(action)); }

View lifecycle(const View& v, std::function<void()> onAppear, std::function<void()> onDisappear) {
    return wrapNode<LifecycleNode>(v, std::move(onAppear), std::move(onDisappear));
}
// The action receives untyped pointers, so whoever supplies it must cast them to the type held in
// value.
View onChange(const View& v, ChangeValue value, std::function<void(const void*, const void*)> action) {
    return wrapNode<ChangeNode>(v, std::move(value), std::move(action));
}
// An absent id is passed on as an empty optional, so the node can tell it from any real value.
View task(const View& v, std::optional<ChangeValue> id, std::function<void(TaskToken)> work) { return wrapNode<TaskNode>(v, std::move(id), std::move(work)); }
View animation(const View& v, std::optional<Animation> animation, ChangeValue value) { return wrapNode<AnimationNode>(v, animation, std::move(value)); }
View transition(const View& v, Transition transition) { return wrapNode<TransitionNode>(v, std::move(transition)); }

} // namespace orvane::platform::ui::modify
