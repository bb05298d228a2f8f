// Keyboard focus: which control keys go to, Tab order, and the focus bindings of the views.

#include "platform/ui/ViewGraph.h"

#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/EffectNodes.h"
#include "platform/ui/nodes/GestureNodes.h"
#include "platform/ui/nodes/LazyListNode.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace orvane::platform::ui {

namespace {

InteractiveNode* focusable(Node* node) {
    auto* i = dynamic_cast<InteractiveNode*>(node);
    return i && i->isFocusable() && i->isEnabled() ? i : nullptr;
}

void collectFocusable(Node& node, std::vector<Node*>& out) {
    if (dynamic_cast<HiddenNode*>(&node)) return;
    // `.focusable(false)`: nothing inside takes the focus (a stepper its field steps).
    if (auto* f = dynamic_cast<FocusableNode*>(&node); f && !f->isFocusable()) return;
    if (focusable(&node)) out.push_back(&node);
    for (auto& child : node.children()) collectFocusable(*child, out);
}

Node* firstFocusable(Node& node) {
    std::vector<Node*> found;
    collectFocusable(node, found);
    return found.empty() ? nullptr : found.front();
}

bool isWithin(const Node* node, const Node& ancestor) {
    for (; node; node = node->parent())
        if (node == &ancestor) return true;
    return false;
}

Node* firstDefaultControl(Node& node) {
    if (dynamic_cast<HiddenNode*>(&node)) return nullptr;
    if (auto* k = dynamic_cast<KeyboardShortcutNode*>(&node); k && k->shortcut() == KeyboardShortcut::defaultAction())
        if (Node* control = firstFocusable(*k)) return control;
    for (auto& child : node.children())
        if (Node* found = firstDefaultControl(*child)) return found;
    return nullptr;
}

// How far apart two rectangles are (0 when they touch), then how far apart their centres are.
std::pair<double, double> distance(const Rect& a, const Rect& b) {
    double dx = std::max({0.0, a.minX() - b.maxX(), b.minX() - a.maxX()});
    double dy = std::max({0.0, a.minY() - b.maxY(), b.minY() - a.maxY()});
    return {std::hypot(dx, dy), std::hypot(a.midX() - b.midX(), a.midY() - b.midY())};
}

// Whether the control asks for the focus when it has to land near it (`around` and below): it
// says so, or it is the button Return presses.
bool prefersFocus(const Node& control, const Node& around) {
    for (const Node* n = &control; n && n != around.parent(); n = n->parent()) {
        if (dynamic_cast<const DefaultFocusNode*>(n)) return true;
        if (auto* k = dynamic_cast<const KeyboardShortcutNode*>(n); k && k->shortcut() == KeyboardShortcut::defaultAction())
            return firstFocusable(*const_cast<Node*>(n)) == &control;
    }
    return false;
}

// The first control that prefers the focus, in tree order.
Node* firstPreferring(Node& root) {
    std::vector<Node*> all;
    collectFocusable(root, all);
    for (Node* c : all)
        if (prefersFocus(*c, root)) return c;
    return nullptr;
}

// The control that took the place of one that went: among the controls inside the nearest view
// around it that is still there and holds any, the first that prefers the focus (where the page
// that came in its place opens the keyboard, wherever it is drawn), else the one drawn closest to
// where it was.
Node* replacementFor(const ViewGraph& graph, const detail::Interaction::FocusPlace& place) {
    for (std::uint64_t id : place.ancestors) {
        Node* around = graph.nodeWithIdentity(id);
        if (!around) continue;
        if (Node* preferred = firstPreferring(*around)) return preferred;
        std::vector<Node*> candidates;
        collectFocusable(*around, candidates);
        Node* best = nullptr;
        std::pair<double, double> bestRank;
        for (Node* c : candidates) {
            auto rank = distance(accessibilityFrame(*c), place.frame);
            if (!best || rank < bestRank) {
                best = c;
                bestRank = rank;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

// The group around a control that arrows move inside, if any.
Node* groupAround(const Node& control) {
    for (Node* n = control.parent(); n; n = n->parent())
        if (dynamic_cast<LazyListNode*>(n) || n->accessibility.children == AccessibilityChildren::contain) return n;
    return nullptr;
}

// The members of `group` that make one Tab stop together (none when it is no such group). The
// group reads as one element with the wrappers around it, which may carry its label.
std::vector<OneStopMember> oneStopMembersOf(Node& group) {
    Node* top = &group;
    while (top->parent() && top->parent()->children().size() == 1) top = top->parent();
    auto elements = accessibilityElements(*top, false);
    if (elements.size() != 1) return {};
    return oneTabStopMembers(elements.front());
}

// A menu of the window's menu bar: F10 and Alt with a letter reach it, Tab does not.
bool inMenuBar(const Node& control) {
    auto* menu = dynamic_cast<const MenuButtonNode*>(&control);
    return menu && menuBarAround(*menu);
}

} // namespace

std::vector<Node*> ViewGraph::focusOrder() const {
    std::vector<Node*> order;
    if (!tree_) return order;
    collectFocusable(*tree_, order);
    std::erase_if(order, [](const Node* control) { return inMenuBar(*control); });
    // A tab list and a group of choices are one stop each, as a toolkit makes them: the member
    // with the focus, else the chosen one, else the first, stands for the others.
    Node* focused = focusedNode();
    std::unordered_map<const Node*, std::vector<OneStopMember>> members;  // by group
    std::unordered_set<const Node*> standing;
    for (Node* control : order) {
        Node* group = groupAround(*control);
        if (!group || members.contains(group)) continue;
        auto& inside = members[group] = oneStopMembersOf(*group);
        if (inside.empty()) continue;
        const Node* chosen = nullptr;
        for (const auto& m : inside)
            if (m.control == focused) chosen = m.control;
        for (const auto& m : inside)
            if (!chosen && m.chosen) chosen = m.control;
        standing.insert(chosen ? chosen : inside.front().control);
    }
    std::erase_if(order, [&](Node* control) {
        Node* group = groupAround(*control);
        if (!group || standing.contains(control)) return false;
        const auto& inside = members[group];
        return std::any_of(inside.begin(), inside.end(), [&](const OneStopMember& m) { return m.control == control; });
    });
    return order;
}

Node* ViewGraph::focusedNode() const { return focusable(nodeWithIdentity(state_->interaction().focused)); }

bool ViewGraph::focus(Node& node, FocusReason reason) {
    Node* target = firstFocusable(node);
    if (!target) return false;
    auto& in = state_->interaction();
    Node* previous = focusedNode();
    if (previous == target) {
        static_cast<InteractiveNode*>(target)->focusChanged(*this, true, reason);
        return true;
    }
    in.focused = target->identity();
    recordFocusPlace();
    if (previous) static_cast<InteractiveNode*>(previous)->focusChanged(*this, false, reason);
    static_cast<InteractiveNode*>(target)->focusChanged(*this, true, reason);
    syncFocusBindings();
    // Bound focus is state, whose views run again; the controls read the focus as they resolve.
    if (previous) scheduleRebuild(*previous);
    scheduleRebuild(*target);
    return true;
}

void ViewGraph::takeInitialFocus() {
    state_->interaction().initialFocusWanted = true;
    scheduleRebuild();
}

Node* ViewGraph::defaultControl() const { return tree_ ? firstDefaultControl(*tree_) : nullptr; }

void ViewGraph::clearFocus() {
    auto& in = state_->interaction();
    if (!in.focused) return;
    Node* previous = focusedNode();
    in.focused = 0;
    if (previous) static_cast<InteractiveNode*>(previous)->focusChanged(*this, false, FocusReason::program);
    syncFocusBindings();
    if (previous) scheduleRebuild(*previous);
    else scheduleRebuild();
}

namespace {
// Scrolls the view around a control the keys moved to until it shows whole, as a toolkit's
// scrolled window follows its focus: a row below the list's visible edge comes into view.
void reveal(ViewGraph& graph, Node& node) {
    Node* target = graph.focusedNode();
    if (!target) target = &node;
    for (Node* n = target->parent(); n; n = n->parent())
        if (auto* scroll = dynamic_cast<ScrollNode*>(n)) {
            scroll->scrollTo(graph, target->frame(), std::nullopt, std::nullopt);
            return;
        }
}
} // namespace

bool ViewGraph::moveFocus(bool forward) {
    auto order = focusOrder();
    if (order.empty()) return false;
    Node* current = focusedNode();
    auto it = std::find(order.begin(), order.end(), current);
    std::size_t next;
    if (it == order.end()) {
        next = forward ? 0 : order.size() - 1;
    } else {
        std::size_t i = static_cast<std::size_t>(it - order.begin());
        next = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    if (!focus(*order[next], FocusReason::keyboard)) return false;
    reveal(*this, *order[next]);
    return true;
}

bool ViewGraph::moveFocusInGroup(bool forward) {
    Node* current = focusedNode();
    if (!current) return false;
    Node* group = nullptr;
    for (Node* n = current->parent(); n && !group; n = n->parent())
        if (dynamic_cast<LazyListNode*>(n) || n->accessibility.children == AccessibilityChildren::contain) group = n;
    if (!group) return false;
    std::vector<Node*> members;
    collectFocusable(*group, members);
    // In a tab list or a group of choices the arrows go through its members alone: the other
    // controls drawn inside it (a card's buttons beside the pages) are stops of their own.
    const auto one = oneStopMembersOf(*group);
    if (!one.empty())
        std::erase_if(members, [&](const Node* control) {
            return std::none_of(one.begin(), one.end(), [&](const OneStopMember& m) { return m.control == control; });
        });
    auto it = std::find(members.begin(), members.end(), current);
    if (it == members.end()) return false;
    if (forward ? it + 1 == members.end() : it == members.begin()) return false;
    Node& to = **(forward ? it + 1 : it - 1);
    // A tab the arrows reach shows its page, as a notebook's tabs do: the tab is pressed, once,
    // by the key that moved there (never by a focus that merely rests on it).
    auto reached = std::find_if(one.begin(), one.end(), [&](const OneStopMember& m) { return m.control == &to; });
    const bool opensPage = reached != one.end() && reached->tab && !reached->chosen;
    NodePtr keep = to.weak_from_this().lock();
    if (!focus(to, FocusReason::keyboard)) return false;
    reveal(*this, to);
    if (opensPage) static_cast<InteractiveNode&>(to).activate(*this);
    return true;
}

void ViewGraph::reconcileFocus() {
    if (!tree_) return;
    auto& in = state_->interaction();
    reconciledFollowed_ = state_->followedVersion();
    std::vector<FocusBindingNode*> bindings;
    for (InteractiveNode* n : followedNodes())
        if (auto* b = dynamic_cast<FocusBindingNode*>(n)) bindings.push_back(b);
    // A binding whose value changed since the graph last wrote it is the program asking: the
    // last such request in tree order wins.
    auto asking = [&](bool& release) {
        FocusBindingNode* request = nullptr;
        release = false;
        for (auto* b : bindings) {
            bool wanted = b->wantsFocus();
            auto it = in.focusWanted.find(b->identity());
            bool before = it != in.focusWanted.end() && it->second;
            if (wanted == before) continue;
            if (wanted) request = b;
            else if (Node* f = focusedNode(); f && isWithin(f, *b)) release = true;
        }
        return request;
    };
    bool release = false;
    // A focused view that left the tree (or was disabled) hands the focus to the control that
    // took its place, unless the program asks for it elsewhere (the row a list's keys went to,
    // which the list built as it scrolled there); what it was editing goes.
    if (in.focused && !focusedNode()) {
        in.focused = 0;
        Node* next = in.focusPlace && !asking(release) ? replacementFor(*this, *in.focusPlace) : nullptr;
        if (next) focus(*next, FocusReason::program);
    }
    // A button a shortcut pressed that made way for another hands it the focus.
    if (auto pressed = std::exchange(in.shortcutPress, std::nullopt)) {
        Node* now = nodeWithIdentity(pressed->button);
        Node* next = !now ? replacementFor(*this, pressed->place) : accessibleName(*now) != pressed->name ? firstFocusable(*now) : nullptr;
        if (next) focus(*next, FocusReason::program);
    }
    std::erase_if(in.edits, [&](const auto& entry) { return entry.first != in.focused; });
    std::erase_if(in.selections, [&](const auto& entry) { return entry.first != in.focused; });
    FocusBindingNode* request = asking(release);
    if (request) focus(*request, FocusReason::program);
    else if (release) clearFocus();
    if (in.initialFocusWanted && in.windowFocused) {
        Node* first = focusedNode() ? nullptr : defaultControl();
        if (!first && !focusedNode()) first = firstPreferring(*tree_);
        if (!first && !focusedNode()) {
            std::vector<Node*> all;
            collectFocusable(*tree_, all);
            auto stop = std::find_if(all.begin(), all.end(), [](const Node* control) { return !inMenuBar(*control); });
            if (stop != all.end()) first = *stop;
        }
        if (first) focus(*first, FocusReason::program);
        // A window with no control yet takes the focus once it has one.
        if (focusedNode()) in.initialFocusWanted = false;
    }
    syncFocusBindings();
    recordFocusPlace();
}

void ViewGraph::recordFocusPlace() {
    auto& in = state_->interaction();
    Node* focused = focusedNode();
    if (!focused) {
        in.focusPlace.reset();
        return;
    }
    detail::Interaction::FocusPlace place;
    for (Node* n = focused->parent(); n; n = n->parent()) place.ancestors.push_back(n->identity());
    place.frame = accessibilityFrame(*focused);
    in.focusPlace = std::move(place);
}

void ViewGraph::syncFocusBindings() {
    if (!tree_) return;
    auto& in = state_->interaction();
    std::vector<FocusBindingNode*> bindings;
    for (InteractiveNode* n : followedNodes())
        if (auto* b = dynamic_cast<FocusBindingNode*>(n)) bindings.push_back(b);
    Node* focused = focusedNode();
    // Only a binding around the focused control can name it: the controls inside the others (a
    // long list's rows, each with a binding of its own) are not looked through at every update.
    std::vector<bool> names;
    names.reserve(bindings.size());
    for (auto* b : bindings) names.push_back(focused && isWithin(focused, *b) && firstFocusable(*b) == focused);
    // Clear first, then set: an enum binding shared by several views ends up naming the focused one.
    for (std::size_t i = 0; i < bindings.size(); ++i)
        if (!names[i]) bindings[i]->setFocused(false);
    for (std::size_t i = 0; i < bindings.size(); ++i)
        if (names[i]) bindings[i]->setFocused(true);
    std::unordered_map<std::uint64_t, bool> seen;
    for (auto* b : bindings) seen[b->identity()] = b->wantsFocus();
    in.focusWanted = std::move(seen);
}

bool ViewGraph::canPerform(EditCommand command) const {
    auto* node = dynamic_cast<InteractiveNode*>(focusedNode());
    return node && node->canPerform(command);
}

bool ViewGraph::commitEditing() {
    auto* node = dynamic_cast<InteractiveNode*>(focusedNode());
    return node && node->commitEditing(*this);
}

bool ViewGraph::perform(EditCommand command) {
    update();
    auto* node = dynamic_cast<InteractiveNode*>(focusedNode());
    return node && node->canPerform(command) && node->perform(*this, command);
}

display::Clipboard& ViewGraph::clipboard() const {
    if (display::Clipboard* found = clipboard_ ? clipboard_() : nullptr) return *found;
    return presenter_ ? presenter_->clipboard() : display::Clipboard::local();
}

} // namespace orvane::platform::ui
