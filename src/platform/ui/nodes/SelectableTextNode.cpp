/*
 * Lets the characters of a wrapped text be selected with the pointer and copied. The selection is
 * not held in the node but in the graph's interaction state, under the node's identity. Presses,
 * drags and Ctrl+A write it through beginSelection(), with caretAt() turning a location into a
 * byte index; copying and drawing read it through selection(). Losing the focus erases the entry.
 * Drawing paints the highlight first, so the characters lie over it.
 */
#include "platform/ui/nodes/SelectableTextNode.h"

#include "platform/display/Clipboard.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/TextEditing.h"
#include "platform/ui/detail/TextEngine.h"
#include "platform/ui/detail/TextGeometry.h"
#include "platform/ui/nodes/TextNode.h"

namespace orvane::platform::ui {

namespace editing = detail::editing;

namespace {
// Searches depth first, the node itself before its children, so with several texts the earliest
// one wins. Null when there is none.
TextNode* firstText(Node& node) {
    if (auto* t = dynamic_cast<TextNode*>(&node)) return t;
    for (auto& child : node.children())
        if (auto* t = firstText(*child)) return t;
    return nullptr;
}
} // namespace

SelectableTextNode::SelectableTextNode(NodePtr content) : NodeBase(std::move(content)) {
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::staticText);
}

TextNode* SelectableTextNode::text() const { return content() ? firstText(*content()) : nullptr; }

// Although const, it erases an entry made for another text: the stored anchor and caret are byte
// indices into that text and could lie past the end of the new one. The pointer leads into the
// graph's map and does not outlive the entry.
detail::TextEditState* SelectableTextNode::selection() const {
    if (!state()) return nullptr;
    auto& all = state()->interaction().selections;
    auto it = all.find(identity());
    if (it == all.end()) return nullptr;
    TextNode* t = text();
    if (!t || t->string() != it->second.text) {
        all.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Creates the entry on first use and starts it over when the text differs, so anchor and caret are
// never carried from one text to another. With no text below, it works on an empty string.
detail::TextEditState& SelectableTextNode::beginSelection(ViewGraph& graph) {
    auto& s = graph.state().interaction().selections[identity()];
    TextNode* t = text();
    std::string now = t ? t->string() : std::string();
    if (s.text != now) {
        s = detail::TextEditState{};
        s.text = std::move(now);
    }
    return s;
}

std::string SelectableTextNode::selectedText() const {
    const detail::TextEditState* s = selection();
    if (!s || !editing::hasSelection(*s)) return {};
    auto [from, to] = editing::selection(*s);
    return s->text.substr(from, to - from);
}

std::size_t SelectableTextNode::caretAt(Point location) const {
    TextNode* t = text();
    if (!t || !t->placedRequest()) return 0;
    const auto& request = *t->placedRequest();
    auto metrics = detail::TextEngine::shared().measure(request);
    // From root to layout coordinates: with the location at 50, the text's frame at 20 and a
    // layout offset of 3, x becomes 33.
    Point inLayout{location.x - t->frame().x + metrics.offset.x, location.y - t->frame().y + metrics.offset.y};
    return detail::caretIndexAt(request, t->string(), inLayout);
}

void SelectableTextNode::pressBegan(ViewGraph& graph, const PointerInput& input) {
    graph.focus(*this, FocusReason::pointer);
    detail::TextEditState& s = beginSelection(graph);
    std::size_t at = caretAt(input.location);
    if (input.clickCount >= 3) {
        editing::selectAll(s);
    } else if (input.clickCount == 2) {
        auto [from, to] = editing::wordAround(s.text, at);
        // The caret goes to the word's end and the anchor to its start, so a later press with
        // Shift extends from the start.
        s.anchor = from;
        s.caret = to;
    } else {
        editing::moveTo(s, at, input.modifiers.has(Modifier::shift));
    }
    graph.setNeedsLayout();
}

void SelectableTextNode::dragChanged(ViewGraph& graph, const PointerInput& input) {
    // After a double or triple click a drag would replace the selected word or text with a range
    // that follows the pointer.
    if (input.location == input.start || input.clickCount > 1) return;
    detail::TextEditState& s = beginSelection(graph);
    editing::moveTo(s, caretAt(input.location), true);
    graph.setNeedsLayout();
}

bool SelectableTextNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    Modifiers m = e.modifiers.withoutLocks();
    // Takes Control alone; lock keys such as Caps Lock do not count. False leaves the key
    // unhandled, as does Ctrl+C with nothing selected.
    if (!m.has(Modifier::control) || m.has(Modifier::alt) || m.has(Modifier::super) || m.has(Modifier::shift)) return false;
    if (e.keysym == 'a' || e.keysym == 'A') {
        editing::selectAll(beginSelection(graph));
        graph.setNeedsLayout();
        return true;
    }
    if (e.keysym == 'c' || e.keysym == 'C') {
        std::string copied = selectedText();
        if (copied.empty()) return false;
        graph.clipboard().setText(std::move(copied));
        return true;
    }
    return false;
}

void SelectableTextNode::focusChanged(ViewGraph& graph, bool focused, FocusReason) {
    if (!focused) graph.state().interaction().selections.erase(identity());
    graph.setNeedsLayout();
}

void SelectableTextNode::draw(DrawContext& context) const {
    const detail::TextEditState* s = selection();
    TextNode* t = text();
    if (s && t && t->placedRequest() && editing::hasSelection(*s)) {
        auto [from, to] = editing::selection(*s);
        const auto& request = *t->placedRequest();
        auto metrics = detail::TextEngine::shared().measure(request);
        bool windowFocused = state() && state()->interaction().windowFocused;
        Color fill = windowFocused ? detail::ControlPalette::selection() : detail::ControlPalette::track();
        detail::fillSelection(context, request, {t->frame().x - metrics.offset.x, t->frame().y - metrics.offset.y}, from, to, false, fill,
                              environment().colorScheme, frame());
    }
    drawChildren(context);
}

} // namespace orvane::platform::ui
