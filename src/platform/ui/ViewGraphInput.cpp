// How a graph hands the window's pointer, wheel and keys to its views.

#include "platform/ui/ViewGraph.h"

#include "platform/ui/AccessibilityTree.h"

#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/Presentations.h"
#include "platform/ui/nodes/ButtonNode.h"
#include "platform/ui/nodes/EffectNodes.h"
#include "platform/ui/nodes/GestureNodes.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "platform/ui/nodes/ModifierNodes.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orvane::platform::ui {

namespace {

using Kind = display::PointerEvent::Kind;

// The pointer rests this long over a view with help before its tooltip shows.
constexpr double helpDelay = 1.0;

InteractiveNode* interactive(Node* node) { return dynamic_cast<InteractiveNode*>(node); }

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool isOver(const ViewGraph& graph, std::uint64_t id, Point location) {
    for (Node* n : graph.hitChain(location))
        if (n->identity() == id) return true;
    return false;
}

// After input that reached `node`: the tree is built again, afresh when the node ran the
// program's code.
void rebuildAfter(ViewGraph& graph, const InteractiveNode* node) {
    if (!node || node->runsProgramCode()) graph.invalidate();
    else graph.scheduleRebuild(*node);
}

PointerInput inputFor(const detail::PressTrack& track, bool inside, bool dragged) {
    return PointerInput{track.location, track.start, track.screenLocation, track.screenStart, track.modifiers, track.clickCount, inside, dragged};
}

void cancelPress(ViewGraph& graph) {
    auto& in = graph.state().interaction();
    if (!in.press) return;
    auto track = *in.press;
    in.press.reset();
    for (auto id : track.handlers)
        if (auto* n = interactive(graph.nodeWithIdentity(id))) n->pressCancelled(graph);
    graph.scheduleRebuild();
}

bool beginPress(ViewGraph& graph, const display::PointerEvent& e) {
    cancelPress(graph);
    if (e.button != display::PointerButton::left) return false;
    std::vector<InteractiveNode*> handlers;
    for (Node* n : graph.hitChain(e.location))
        if (auto* i = interactive(n); i && i->acceptsPress()) handlers.push_back(i);
    if (handlers.empty()) return false;
    detail::PressTrack track;
    track.start = track.location = e.location;
    track.screenStart = track.screenLocation = e.screenLocation;
    track.modifiers = e.modifiers;
    track.clickCount = std::max(1, e.clickCount);
    // The innermost handler gets the click; outer ones take part only if a drag can make them
    // take it over (an inner view wins over an outer one that would drag at once).
    track.handlers.push_back(handlers.front()->identity());
    for (std::size_t i = 1; i < handlers.size(); ++i) {
        double threshold = handlers[i]->dragThreshold();
        if (std::isfinite(threshold) && threshold > 0) track.handlers.push_back(handlers[i]->identity());
    }
    auto& in = graph.state().interaction();
    in.press = track;
    InteractiveNode* first = handlers.front();
    first->pressBegan(graph, inputFor(track, true, false));
    if (in.press && first->dragThreshold() <= 0) {
        in.press->dragging = first->identity();
        first->dragChanged(graph, inputFor(track, true, true));
    }
    // A press changes how the pressed control looks, which its node reads when the tree is built
    // again; only code of the program's own may have changed more.
    bool ranCode = first->pressRunsProgramCode() || (in.press && in.press->dragging && first->runsProgramCode());
    if (ranCode) graph.invalidate();
    else graph.scheduleRebuild(*first);
    return true;
}

bool continuePress(ViewGraph& graph, const display::PointerEvent& e) {
    auto& in = graph.state().interaction();
    if (!in.press) return false;
    in.press->location = e.location;
    in.press->screenLocation = e.screenLocation;
    auto track = *in.press;
    if (track.dragging) {
        if (auto* n = interactive(graph.nodeWithIdentity(*track.dragging)))
            n->dragChanged(graph, inputFor(track, isOver(graph, *track.dragging, e.location), true));
        return true;
    }
    double distance = std::hypot(e.location.x - track.start.x, e.location.y - track.start.y);
    for (std::size_t i = 0; i < track.handlers.size(); ++i) {
        auto* n = interactive(graph.nodeWithIdentity(track.handlers[i]));
        if (!n || !(distance >= n->dragThreshold())) continue;
        // This one takes the press as its drag; the others let go of it.
        for (std::size_t j = 0; j < track.handlers.size(); ++j)
            if (j != i)
                if (auto* other = interactive(graph.nodeWithIdentity(track.handlers[j]))) other->pressCancelled(graph);
        in.press->dragging = track.handlers[i];
        if (i != 0) n->pressBegan(graph, inputFor(track, true, false));
        n->dragChanged(graph, inputFor(track, isOver(graph, track.handlers[i], e.location), true));
        rebuildAfter(graph, n);
        return true;
    }
    bool inside = isOver(graph, track.handlers.front(), e.location);
    if (inside != track.inside) {
        in.press->inside = inside;
        if (auto* n = graph.nodeWithIdentity(track.handlers.front())) graph.scheduleRebuild(*n);
        else graph.scheduleRebuild();
    }
    if (auto* n = interactive(graph.nodeWithIdentity(track.handlers.front()))) n->pressMoved(graph, inputFor(*in.press, inside, false));
    return true;
}

bool endPress(ViewGraph& graph, const display::PointerEvent& e) {
    auto& in = graph.state().interaction();
    if (!in.press) return false;
    auto track = *in.press;
    in.press.reset();
    track.location = e.location;
    track.screenLocation = e.screenLocation;
    if (e.clickCount > 0) track.clickCount = e.clickCount;
    InteractiveNode* ended = nullptr;
    if (track.dragging) {
        if ((ended = interactive(graph.nodeWithIdentity(*track.dragging))))
            ended->pressEnded(graph, inputFor(track, isOver(graph, *track.dragging, e.location), true));
    } else {
        for (std::size_t i = 1; i < track.handlers.size(); ++i)
            if (auto* other = interactive(graph.nodeWithIdentity(track.handlers[i]))) other->pressCancelled(graph);
        if ((ended = interactive(graph.nodeWithIdentity(track.handlers.front()))))
            ended->pressEnded(graph, inputFor(track, isOver(graph, track.handlers.front(), e.location), false));
    }
    rebuildAfter(graph, ended);
    return true;
}

bool hiddenOrDisabled(const Node& node) { return dynamic_cast<const HiddenNode*>(&node) || !node.environment().isEnabled; }

// The first control below `node` (itself excluded) that takes a press from the keyboard, pressed.
InteractiveNode* activateBelow(ViewGraph& graph, Node& node) {
    for (auto& child : node.children()) {
        if (hiddenOrDisabled(*child)) continue;
        if (auto* i = interactive(child.get()); i && i->activate(graph)) return i;
        if (auto* pressed = activateBelow(graph, *child)) return pressed;
    }
    return nullptr;
}

// Return on a focused button presses that button, as on every Linux desktop: the window's
// default button answers Return only where the focus is on something else.
bool pressedByReturnWhenFocused(const Node* focused, const KeyEvent& e) {
    bool button = dynamic_cast<const ButtonNode*>(focused) || dynamic_cast<const MenuButtonNode*>(focused);
    return button && KeyboardShortcut::defaultAction().matches(e);
}

// The shortcuts `e` matches below `node`, in tree order, outside hidden and disabled views.
void shortcutsMatching(Node& node, const KeyEvent& e, std::vector<KeyboardShortcutNode*>& found) {
    if (hiddenOrDisabled(node)) return;
    if (auto* k = dynamic_cast<KeyboardShortcutNode*>(&node); k && k->shortcut().matches(e)) found.push_back(k);
    for (auto& child : node.children()) shortcutsMatching(*child, e, found);
}

// A key with Ctrl, Alt or Super, other than one of those keys alone: a command of the program's
// when no view takes it.
bool mayBeCommand(const KeyEvent& e) {
    constexpr std::uint32_t firstModifierKey = 0xffe1, lastModifierKey = 0xffee;  // Shift_L … Hyper_R
    Modifiers mods = e.modifiers.withoutLocks();
    bool held = mods.has(Modifier::control) || mods.has(Modifier::alt) || mods.has(Modifier::super);
    return e.kind == KeyEvent::Kind::press && held && !(e.keysym >= firstModifierKey && e.keysym <= lastModifierKey);
}

// F10 opens the first menu of the window's menu bar, and Alt with a letter the menu whose title
// begins with it, as on desktop programs.
bool openMenuBar(ViewGraph& graph, const KeyEvent& e) {
    constexpr std::uint32_t f10 = 0xffc7;
    Modifiers mods = e.modifiers.withoutLocks();
    bool byF10 = e.keysym == f10 && mods == Modifiers();
    std::uint32_t letter = e.keysym >= 'A' && e.keysym <= 'Z' ? e.keysym - 'A' + 'a' : e.keysym;
    bool byLetter = mods == Modifiers(Modifier::alt) && letter >= 'a' && letter <= 'z';
    if (!(byF10 || byLetter) || !graph.root()) return false;
    Node* bar = firstMenuBar(*graph.root());
    if (!bar || hiddenOrDisabled(*bar)) return false;
    auto elements = accessibilityElements(*bar, false);
    for (const auto& element : elements.size() == 1 ? elements.front().children : elements) {
        auto* menu = dynamic_cast<MenuButtonNode*>(element.content);
        if (!menu) continue;
        bool named = !element.label.empty() && static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(element.label[0]))) == letter;
        if (byF10 || named) return menu->openFromKeyboard(graph);
    }
    return false;
}

} // namespace

bool ViewGraph::pointerEvent(const display::PointerEvent& e) {
    update();
    auto& in = state_->interaction();
    if (e.kind == Kind::press || e.kind == Kind::release) runMonitors(e);
    if (e.kind == Kind::press) hideTooltip();
    // A press on the window's own views (the button that just opened a menu) is theirs to the end.
    bool ownPress = in.press && (e.kind == Kind::drag || e.kind == Kind::release);
    if (!ownPress && presentations_->routePointer(e)) return true;
    in.pointerStill = e.kind == Kind::enter || (in.pointerStill && e.kind != Kind::move && e.kind != Kind::drag);
    switch (e.kind) {
    case Kind::enter:
    case Kind::move:
        in.pointer = e.location;
        updateHover(e.location);
        return false;
    case Kind::leave:
        in.pointer.reset();
        updateHover(std::nullopt);
        return false;
    case Kind::press: {
        in.pointer = e.location;
        // A press beside the control being edited hands over what was typed first: what the
        // press runs (a sheet's Save, a stepper's arrow) reads it.
        Node* focused = focusedNode();
        auto chain = hitChain(e.location);
        if (focused && std::find(chain.begin(), chain.end(), focused) == chain.end() && commitEditing()) update();
        return beginPress(*this, e);
    }
    case Kind::drag:
        in.pointer = e.location;
        updateHover(e.location);
        return continuePress(*this, e);
    case Kind::release:
        in.pointer = e.location;
        return endPress(*this, e);
    }
    return false;
}

bool ViewGraph::scrollEvent(const display::ScrollEvent& e) {
    update();
    hideTooltip();
    if (presentations_->routeScroll(e)) return true;
    for (Node* n : hitChain(e.location))
        if (auto* i = interactive(n); i && i->scrollBy(*this, e.deltaX, e.deltaY)) return true;
    return false;
}

bool ViewGraph::keyEvent(const display::KeyEvent& e) {
    update();
    runMonitors(e);
    if (e.kind == KeyEvent::Kind::press) hideTooltip();
    if (presentations_->routeKey(e)) return true;
    if (e.kind != KeyEvent::Kind::press) return false;
    if (dispatchKey(e)) return true;
    // The program's own commands (its menus' keys) run on what the person typed.
    if (mayBeCommand(e)) commitEditing();
    return false;
}

bool ViewGraph::dispatchKey(const display::KeyEvent& e) {
    if (!tree_) return false;
    if (!pressedByReturnWhenFocused(focusedNode(), e) && triggerShortcut(e)) return true;
    if (Node* focused = focusedNode()) {
        std::vector<const KeyPreviewNode*> previews;
        for (Node* n = focused; n; n = n->parent())
            if (auto* p = dynamic_cast<const KeyPreviewNode*>(n)) previews.push_back(p);
        for (auto it = previews.rbegin(); it != previews.rend(); ++it)
            if ((*it)->preview(e)) return true;
        if (interactive(focused)->keyDown(*this, e)) return true;
        for (Node* n = focused; n; n = n->parent())
            if (auto* h = interactive(n); h && h->handleKey(*this, e)) return true;
    } else {
        // Nothing focused: the handlers at the top of the tree, outside every container (a
        // background or overlay leads on to the view it decorates).
        std::vector<InteractiveNode*> top;
        for (Node* n = tree_.get(); n;) {
            if (auto* i = interactive(n)) top.push_back(i);
            if (auto* b = dynamic_cast<BackgroundNode*>(n)) n = &b->content();
            else n = n->children().size() == 1 ? n->children().front().get() : nullptr;
        }
        for (auto it = top.rbegin(); it != top.rend(); ++it)
            if ((*it)->handleKey(*this, e)) return true;
    }
    auto mods = e.modifiers.withoutLocks();
    bool plain = !mods.has(Modifier::control) && !mods.has(Modifier::alt) && !mods.has(Modifier::super);
    if (openMenuBar(*this, e)) return true;
    // Arrows move through the rows of a list and the members of a group (the sidebar's pages, a
    // row of choices); they stop at either end.
    if (plain && !mods.has(Modifier::shift)) {
        int step = e.keysym == display::keys::down || e.keysym == display::keys::right ? 1
                 : e.keysym == display::keys::up || e.keysym == display::keys::left  ? -1
                                                                                      : 0;
        if (step && moveFocusInGroup(step > 0)) return true;
    }
    // Page Up, Page Down, Home and End that nothing around the focus took page the window's
    // main scroll view, the largest that can move so.
    if (plain && (e.keysym == display::keys::pageUp || e.keysym == display::keys::pageDown || e.keysym == display::keys::home ||
                  e.keysym == display::keys::end)) {
        std::vector<ScrollNode*> scrolls;
        forEachInteractive<ScrollNode>(*tree_, [&](ScrollNode& s) {
            if (!hiddenOrDisabled(s)) scrolls.push_back(&s);
        });
        std::stable_sort(scrolls.begin(), scrolls.end(), [](const ScrollNode* a, const ScrollNode* b) {
            return a->frame().width * a->frame().height > b->frame().width * b->frame().height;
        });
        for (ScrollNode* s : scrolls)
            if (s->handleKey(*this, e)) return true;
    }
    // Shift-Tab arrives as ISO_Left_Tab.
    if (plain && (e.keysym == display::keys::tab || e.keysym == 0xfe20)) {
        moveFocus(!(mods.has(Modifier::shift) || e.keysym == 0xfe20));
        return true;
    }
    return false;
}

bool ViewGraph::triggerShortcut(const display::KeyEvent& e) {
    if (!tree_) return false;
    std::vector<KeyboardShortcutNode*> matching;
    shortcutsMatching(*tree_, e, matching);
    if (matching.empty()) return false;
    // The control the keys press reads what the person typed into the focused field: Return on
    // a sheet over a number just typed saves that number.
    if (commitEditing()) {
        update();
        matching.clear();
        if (tree_) shortcutsMatching(*tree_, e, matching);
    }
    Node* focused = focusedNode();
    InteractiveNode* pressed = nullptr;
    for (auto* shortcut : matching)
        if ((pressed = activateBelow(*this, *shortcut))) break;
    if (!pressed) return false;
    // A button pressed by its keys (Ctrl+Return on Start while typing the intention) takes the
    // focus along as a press on it would, once it makes way for another (Pause): the focus
    // follows the control the person acted on, and a screen reader says where it went.
    if (pressed != focused && dynamic_cast<ButtonNode*>(pressed)) {
        detail::Interaction::ShortcutPress press{pressed->identity(), accessibleName(*pressed), {}};
        for (Node* n = pressed->parent(); n; n = n->parent()) press.place.ancestors.push_back(n->identity());
        press.place.frame = accessibilityFrame(*pressed);
        state_->interaction().shortcutPress = std::move(press);
    }
    return true;
}

void ViewGraph::runMonitors(const WindowEvent& event) {
    if (!tree_) return;
    std::vector<WindowEventMonitorNode*> monitors;
    forEachInteractive<WindowEventMonitorNode>(*tree_, [&](WindowEventMonitorNode& m) { monitors.push_back(&m); });
    for (auto* m : monitors) m->see(event);
}

void ViewGraph::updateHover(std::optional<Point> location) {
    auto& in = state_->interaction();
    std::vector<std::uint64_t> now;
    Node* help = nullptr;
    if (location) {
        for (Node* n : hitChain(*location)) {
            if (auto* i = interactive(n); i && i->tracksHover()) now.push_back(n->identity());
            if (!help && n->help && !n->help->empty()) help = n;
        }
    }
    auto before = in.hovered;
    in.hovered = now;
    for (auto id : before)
        if (!contains(now, id))
            if (auto* n = interactive(nodeWithIdentity(id))) n->hoverChanged(*this, false);
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (!contains(before, *it))
            if (auto* n = interactive(nodeWithIdentity(*it))) n->hoverChanged(*this, true);
    if (location)
        for (auto it = now.rbegin(); it != now.rend(); ++it)
            if (auto* n = interactive(nodeWithIdentity(*it))) n->hoverMoved(*this, *location);

    std::uint64_t target = help && !in.pointerStill ? help->identity() : 0;
    if (target == in.helpTarget) return;
    hideTooltip();
    in.helpTarget = target;
    in.helpText = help ? *help->help : std::string();
    if (!target) return;
    if (auto* loop = runLoop()) {
        in.tooltipTimer = loop->oneShot(helpDelay, [this] {
            auto& in = state_->interaction();
            if (!in.helpTarget || !in.pointer) return;
            in.tooltipShown = true;
            in.helpLocation = *in.pointer;
            setNeedsLayout();
        });
    }
}

void ViewGraph::hideTooltip() {
    auto& in = state_->interaction();
    in.tooltipTimer.cancel();
    if (in.tooltipShown) {
        in.tooltipShown = false;
        setNeedsLayout();
    }
}

void ViewGraph::pointerGone() {
    state_->interaction().pointer.reset();
    updateHover(std::nullopt);
}

void ViewGraph::windowHidden() {
    auto& in = state_->interaction();
    in.helpTarget = 0;
    in.pointer.reset();
    hideTooltip();
    // A hidden window makes no update that would close what it opened: a question left open
    // would stay on the screen, dead, and answer for the window once shown again. Its menus,
    // popovers and questions go with it, each dismissed as Escape would. What was typed and not
    // yet committed is kept, as leaving the field keeps it.
    commitEditing();
    presentations_->dismissAll();
}

void ViewGraph::setWindowFocused(bool focused) {
    auto& in = state_->interaction();
    if (in.windowFocused == focused) return;
    in.windowFocused = focused;
    if (!focused) {
        cancelPress(*this);
        hideTooltip();
    }
    // Controls read it when the tree is built (carets, focus rings): no body runs for it.
    scheduleRebuild();
}

bool ViewGraph::isWindowFocused() const { return state_->interaction().windowFocused; }

} // namespace orvane::platform::ui
