#pragma once

#include "platform/ui/EditCommand.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/KeyboardShortcut.h"
#include "platform/ui/Node.h"
#include "platform/ui/Presentation.h"

#include <optional>

namespace orvane::platform::ui {

class ViewGraph;
namespace detail {
class GraphState;
}

// A press as a node sees it (window points).
struct PointerInput {
    Point location;
    Point start;
    // The same two in screen space (origin bottom-left, y up).
    Point screenLocation;
    Point screenStart;
    Modifiers modifiers;
    int clickCount = 1;
    // The pointer is over the node (the hit shape of what it draws) at `location`.
    bool inside = true;
    // The press became this node's drag (pressEnded: a drag ends rather than a click).
    bool dragged = false;
};

enum class FocusReason { pointer, keyboard, program };

// A node that takes part in input: gestures, controls, key handlers, presenters. It wraps at
// most one child and is otherwise transparent to layout and drawing. The graph finds these on
// the path from a hit (or from the focused node) to the root and calls them; they reach their
// graph through `graph()`. Handlers never run while the graph builds or lays out.
class InteractiveNode : public Node {
public:
    explicit InteractiveNode(NodePtr child = nullptr);
    NodeKind kind() const override { return NodeKind::control; }
    bool isEnabled() const { return environment().isEnabled; }
    double effectiveLayoutPriority() const override;
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override;
    // Pressed, hovered and focused states are read from the graph.
    bool drawsGraphState() const override { return true; }

    // --- Pointer. A press goes to the innermost node that accepts it; an outer node whose drag
    // threshold the pointer then passes takes the press over as a drag.
    virtual bool acceptsPress() const { return false; }
    // The distance at which a press becomes this node's drag (infinity: never).
    virtual double dragThreshold() const;
    virtual void pressBegan(ViewGraph&, const PointerInput&) {}
    // The press moved without becoming a drag (`inside` may have changed).
    virtual void pressMoved(ViewGraph&, const PointerInput&) {}
    virtual void dragChanged(ViewGraph&, const PointerInput&) {}
    // The press ended: a click (when `inside`) or the end of this node's drag.
    virtual void pressEnded(ViewGraph&, const PointerInput&) {}
    virtual void pressCancelled(ViewGraph&) {}
    // Its press, drag or release runs the program's code (an action, a gesture's handlers), which
    // may change what views read without telling them: the tree is then built afresh. The others
    // change only how the node itself looks.
    virtual bool runsProgramCode() const { return false; }
    // Already when it is pressed.
    virtual bool pressRunsProgramCode() const { return false; }
    virtual bool tracksHover() const { return false; }
    virtual void hoverChanged(ViewGraph&, bool) {}
    // The pointer moved to `location` (window points) while over the node; after `hoverChanged`
    // when it just entered.
    virtual void hoverMoved(ViewGraph&, Point /*location*/) {}
    // A scroll wheel over the node (scroll views); false leaves it to the views outside.
    virtual bool scrollBy(ViewGraph&, double /*dx*/, double /*dy*/) { return false; }

    // --- Keyboard.
    virtual bool isFocusable() const { return false; }
    // A key while this node holds the focus.
    virtual bool keyDown(ViewGraph&, const KeyEvent&) { return false; }
    // A key that the focused node below this one (or, with nothing focused, the root) left.
    virtual bool handleKey(ViewGraph&, const KeyEvent&) { return false; }
    virtual void focusChanged(ViewGraph&, bool /*focused*/, FocusReason) {}
    // While it holds the focus: hands the program what it holds unfinished (a number typed into a
    // field that commits on Return), keeping the focus; true when it handed something over.
    virtual bool commitEditing(ViewGraph&) { return false; }
    // An Edit command while this node holds the focus: whether it applies now, and doing it.
    virtual bool canPerform(EditCommand) const { return false; }
    virtual bool perform(ViewGraph&, EditCommand) { return false; }
    // The press of a keyboard shortcut or of assistive technology.
    virtual bool activate(ViewGraph&) { return false; }
    virtual bool adjust(ViewGraph&, AccessibilityAdjustment) { return false; }
    // Assistive technology setting the value of an adjustable node (within its range) at once;
    // false where the node only steps.
    virtual bool setValue(ViewGraph&, double) { return false; }

    // --- What this node shows above the window after the current update, if anything.
    virtual std::optional<PresentationRequest> presentation(ViewGraph&) { return std::nullopt; }
    // The graph looks at this node after every update (presentations, focus bindings): it keeps
    // a list of such nodes instead of going through the whole tree each time.
    virtual bool isFollowedAfterUpdates() const { return false; }

protected:
    Node* content() const { return children_.empty() ? nullptr : children_.front().get(); }
    void resolveContent(ResolveContext& context) override;
    // Subclasses that resolve their content themselves call this first.
    void attach(ResolveContext& context);
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;
    detail::GraphState* state() const { return graph_; }

private:
    detail::GraphState* graph_ = nullptr;
};

// Everything below and including `node`, depth first, that is an InteractiveNode of type T.
template <class T, class F> void forEachInteractive(Node& node, F&& visit) {
    if (auto* t = dynamic_cast<T*>(&node)) visit(*t);
    for (auto& child : node.children()) forEachInteractive<T>(*child, visit);
}

} // namespace orvane::platform::ui
