// Reading the accessibility tree of a view tree, and acting on its elements.

#include "platform/ui/AccessibilityTree.h"

#include "platform/ui/ViewDriver.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/ButtonNode.h"
#include "platform/ui/nodes/EffectNodes.h"
#include "platform/ui/nodes/InteractiveNode.h"
#include "platform/ui/nodes/TextNode.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::platform::ui {

namespace {

// Whether the node's single wrappers lead to a control or a text, the element they make.
bool wrapsElement(const Node& n) {
    for (const Node* c = &n; c; c = c->children().size() == 1 ? c->children().front().get() : nullptr)
        if (isAccessibilityControl(*c) || dynamic_cast<const TextNode*>(c)) return true;
    return false;
}

bool hasInfo(const Node& n) {
    const Accessibility& a = n.accessibility;
    // A tooltip around a control is the control's, even as its outermost wrapper.
    return a.label || a.value || a.hint || a.identifier || a.traits || a.children || n.accessibilityActions || (n.help && wrapsElement(n));
}

bool isHidden(const Node& n) { return n.accessibility.hidden || dynamic_cast<const HiddenNode*>(&n); }

struct Collector {
    bool withFrames;

    void childrenOf(Node& node, std::vector<AccessibilityElement>& out) {
        for (auto& c : node.children()) collect(*c, out);
    }

    static void gatherLabels(const std::vector<AccessibilityElement>& elements, std::string& joined, std::uint32_t& traits) {
        for (auto& e : elements) {
            if (!e.label.empty()) {
                if (!joined.empty()) joined += ", ";
                joined += e.label;
            }
            traits |= e.traits;
            gatherLabels(e.children, joined, traits);
        }
    }

    // An unnamed group of a title and the one control it titles (a picker beside its label): its
    // hint and tooltip tell what the control does, and are read where the focus goes.
    static void giveToOnlyControl(AccessibilityElement& group, std::vector<AccessibilityElement>& inside) {
        if (!group.label.empty() || (group.hint.empty() && group.help.empty())) return;
        AccessibilityElement* control = nullptr;
        for (auto& c : inside)
            if (c.content && isAccessibilityControl(*c.content)) {
                if (control) return;
                control = &c;
            }
        if (!control) return;
        if (control->hint.empty()) control->hint = std::exchange(group.hint, {});
        if (control->help.empty()) control->help = std::exchange(group.help, {});
    }

    // The one control among the elements (and those they hold), if there is exactly one.
    static Node* soleControl(const std::vector<AccessibilityElement>& elements) {
        Node* found = nullptr;
        int count = 0;
        std::vector<const AccessibilityElement*> pending;
        for (const auto& e : elements) pending.push_back(&e);
        while (!pending.empty()) {
            const AccessibilityElement* e = pending.back();
            pending.pop_back();
            if (e->content && isAccessibilityControl(*e->content) && ++count == 1) found = e->content;
            for (const auto& c : e->children) pending.push_back(&c);
        }
        return count == 1 ? found : nullptr;
    }

    void collect(Node& node, std::vector<AccessibilityElement>& out) {
        if (isHidden(node)) return;
        bool leafText = dynamic_cast<TextNode*>(&node) != nullptr;
        if (!hasInfo(node) && !isAccessibilityControl(node) && !leafText) return childrenOf(node, out);

        // The wrappers of one view (padding, frames, modifiers) and what they wrap make one
        // element; the outermost says what it says first.
        AccessibilityElement e;
        e.node = &node;
        if (withFrames) e.frame = accessibilityFrame(node);
        std::optional<std::string> label, value, hint, identifier, help, shortcut;
        std::optional<AccessibilityChildren> mode;
        bool control = false;
        Node* n = &node;
        while (true) {
            if (isHidden(*n)) return;
            const Accessibility& a = n->accessibility;
            if (!label && a.label) label = a.label;
            if (!value && a.value) value = a.value;
            if (!hint && a.hint) hint = a.hint;
            if (!identifier && a.identifier) identifier = a.identifier;
            if (!help && n->help) help = n->help;
            if (!shortcut && a.keyShortcut) shortcut = a.keyShortcut;
            if (!mode && a.children) mode = a.children;
            if (!e.range && a.range) e.range = a.range;
            e.traits |= a.traits;
            if (isAccessibilityControl(*n)) control = true;
            if (control || n->children().size() != 1) break;
            n = n->children().front().get();
        }
        e.content = n;
        e.value = value.value_or("");
        e.hint = hint.value_or("");
        e.identifier = identifier.value_or("");
        e.help = help.value_or("");
        e.keyShortcut = shortcut.value_or("");
        if (control && mode == AccessibilityChildren::contain) {
            // A control made of parts that read on their own (segments).
            e.label = label.value_or("");
            childrenOf(*n, e.children);
        } else if (control || dynamic_cast<TextNode*>(n)) {
            e.label = label ? *label : Inspected(n).text();
            if (!control && !e.traits) e.traits |= static_cast<std::uint32_t>(AccessibilityTrait::staticText);
        } else if (n->children().empty()) {
            e.label = label.value_or("");
        } else {
            std::vector<AccessibilityElement> inside;
            childrenOf(*n, inside);
            AccessibilityChildren how = mode.value_or(AccessibilityChildren::contain);
            if (how == AccessibilityChildren::combine) {
                std::string joined;
                std::uint32_t traits = 0;
                gatherLabels(inside, joined, traits);
                e.label = label ? *label : joined;
                e.traits |= traits & ~static_cast<std::uint32_t>(AccessibilityTrait::staticText);
                // With one control among them the merged element is that control (a state and
                // its Change button): the keyboard's stop there reads as the whole.
                if (Node* control = soleControl(inside)) e.content = control;
            } else {
                e.label = label.value_or("");
                if (how == AccessibilityChildren::contain) {
                    giveToOnlyControl(e, inside);
                    e.children = std::move(inside);
                }
            }
            // A view that only carries an identifier or traits on a plain container stays a container.
        }
        out.push_back(std::move(e));
    }
};

// The graph a node of `main`'s tree (or of one of its presentations) belongs to.
ViewGraph* graphOf(ViewGraph& main, Node* node) {
    Node* top = node;
    while (top && top->parent()) top = top->parent();
    if (top == main.root()) return &main;
    // Presentations, and the ones they opened themselves.
    for (auto& p : main.presentations())
        if (ViewGraph* found = graphOf(p->graph(), node)) return found;
    return nullptr;
}

template <class F> bool performOn(ViewGraph& main, Node* node, F&& perform) {
    ViewGraph* graph = node ? graphOf(main, node) : nullptr;
    if (!graph) return false;
    // An action on another control than the one being edited runs on what was typed into it, as
    // a click on that control would.
    bool onFocused = false;
    for (const Node* n = graph->focusedNode(); n && !onFocused; n = n->parent()) onFocused = n == node;
    if (!onFocused) graph->commitEditing();
    // The element's node and the single wrappers below it, down to the control.
    for (Node* n = node; n; n = n->children().size() == 1 ? n->children().front().get() : nullptr) {
        // What it runs may close the window that holds the node (a menu's item closes the menu):
        // the node and what it runs live until it returns, as they do for a click.
        NodePtr running = n->weak_from_this().lock();
        if (perform(*graph, *n)) return true;
        if (isAccessibilityControl(*n)) break;
    }
    return false;
}

} // namespace

bool isAccessibilityControl(const Node& n) {
    auto* i = dynamic_cast<const InteractiveNode*>(&n);
    return i && i->isFocusable();
}

std::vector<AccessibilityElement> accessibilityElements(Node& root, bool withFrames) {
    std::vector<AccessibilityElement> out;
    Collector{withFrames}.collect(root, out);
    return out;
}

std::string accessibleName(const Node& control) {
    for (const Node* n = &control; n; n = n->parent() && n->parent()->children().size() == 1 ? n->parent() : nullptr)
        if (n->accessibility.label) return *n->accessibility.label;
    return Inspected(const_cast<Node*>(&control)).text();
}

std::vector<OneStopMember> oneTabStopMembers(const AccessibilityElement& group) {
    constexpr auto notPlain = static_cast<std::uint32_t>(AccessibilityTrait::tab) | static_cast<std::uint32_t>(AccessibilityTrait::toggle) |
                              static_cast<std::uint32_t>(AccessibilityTrait::link) | static_cast<std::uint32_t>(AccessibilityTrait::popUpButton) |
                              static_cast<std::uint32_t>(AccessibilityTrait::adjustable);
    std::vector<OneStopMember> tabs, choices;
    int chosen = 0;
    for (const auto& e : group.children) {
        if (!e.content || !isAccessibilityControl(*e.content)) continue;
        OneStopMember m{e.content, e.has(AccessibilityTrait::selected), e.has(AccessibilityTrait::tab)};
        if (e.has(AccessibilityTrait::tab)) tabs.push_back(m);
        else if (dynamic_cast<const ButtonNode*>(e.content) && !(e.traits & notPlain)) {
            choices.push_back(m);
            chosen += m.chosen;
        }
    }
    if (tabs.size() >= 2) return tabs;
    if (!group.label.empty() && choices.size() >= 2 && chosen == 1) return choices;
    return {};
}

Rect accessibilityFrame(const Node& node) { return Inspected(const_cast<Node*>(&node)).frame(); }

bool accessibilityActivate(ViewGraph& graph, Node* node) {
    return performOn(graph, node, [](ViewGraph& g, Node& n) {
        if (n.accessibilityActions && n.accessibilityActions->activate) {
            n.accessibilityActions->activate();
            return true;
        }
        auto* i = dynamic_cast<InteractiveNode*>(&n);
        return i && i->activate(g);
    });
}

bool accessibilityAdjust(ViewGraph& graph, Node* node, AccessibilityAdjustment adjustment) {
    return performOn(graph, node, [adjustment](ViewGraph& g, Node& n) {
        if (n.accessibilityActions && n.accessibilityActions->adjust) {
            n.accessibilityActions->adjust(adjustment);
            return true;
        }
        auto* i = dynamic_cast<InteractiveNode*>(&n);
        return i && i->adjust(g, adjustment);
    });
}

bool accessibilitySetValue(ViewGraph& graph, const AccessibilityElement& element, double value) {
    if (!std::isfinite(value)) return false;
    if (element.range) value = std::clamp(value, element.range->lower, element.range->upper);
    return performOn(graph, element.node, [value](ViewGraph& g, Node& n) {
        if (n.accessibilityActions && n.accessibilityActions->setValue) {
            n.accessibilityActions->setValue(value);
            g.invalidate();
            return true;
        }
        auto* i = dynamic_cast<InteractiveNode*>(&n);
        return i && i->setValue(g, value);
    });
}

} // namespace orvane::platform::ui
