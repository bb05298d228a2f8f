#pragma once

#include "platform/ui/nodes/InteractiveNode.h"

#include <string>

namespace orvane::platform::ui {

class TextNode;
namespace detail {
struct TextEditState;
}

// A text whose characters can be selected and copied: a press places the start, a drag extends
// the selection, a double click takes a word and a triple click everything; Ctrl+A selects all
// and Ctrl+C copies the selection to the graph's clipboard. A press gives it the keyboard focus;
// the selection goes when the focus does, or when the text changes under it.
class SelectableTextNode final : public NodeBase<SelectableTextNode, InteractiveNode> {
public:
    explicit SelectableTextNode(NodePtr content);
    const char* kindName() const override { return "SelectableText"; }

    // The selected part of the text; empty when nothing is selected.
    std::string selectedText() const;

    bool acceptsPress() const override { return true; }
    double dragThreshold() const override { return 0; }
    void pressBegan(ViewGraph& graph, const PointerInput& input) override;
    void dragChanged(ViewGraph& graph, const PointerInput& input) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    void focusChanged(ViewGraph& graph, bool focused, FocusReason reason) override;

    void draw(DrawContext& context) const override;
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }

private:
    // The text below, as last laid out (the first text of the content).
    TextNode* text() const;
    // The selection of the current text, if it has one; a selection of an earlier text is dropped.
    detail::TextEditState* selection() const;
    detail::TextEditState& beginSelection(ViewGraph& graph);
    std::size_t caretAt(Point location) const;
};

} // namespace orvane::platform::ui
