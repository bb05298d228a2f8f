#pragma once

#include "platform/ui/detail/Interaction.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace orvane::platform::ui {

// Text fields and editors: shows the bound text, and while focused edits a copy of it whose
// caret and selection the graph keeps.
class TextFieldNode final : public NodeBase<TextFieldNode, InteractiveNode> {
public:
    struct Model {
        // The text shown while not editing (in the field's environment: its locale).
        std::function<std::string(const Environment&)> read;
        std::function<void(const std::string&)> edited;  // every change while editing
        // Return, and losing the focus.
        std::function<void(const std::string&, const Environment&)> commit;
        std::string placeholder;
        bool multiline = false;
    };

    explicit TextFieldNode(Model model);
    const char* kindName() const override { return model_.multiline ? "TextEditor" : "TextField"; }
    // While editing it measures the text being typed, which changes without a build; otherwise
    // its size follows a build as long as it shows what it was last measured with.
    bool layoutFollowsContent() const override;

    // What it shows: the text being edited while focused, else the bound text.
    std::string text() const;
    bool isEditing() const;
    const std::string& placeholder() const { return model_.placeholder; }
    // The caret and selection while editing.
    const detail::TextEditState* editState() const;

    bool acceptsPress() const override { return isEnabled(); }
    double dragThreshold() const override { return 0; }
    void pressBegan(ViewGraph& graph, const PointerInput& input) override;
    void dragChanged(ViewGraph& graph, const PointerInput& input) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    void focusChanged(ViewGraph& graph, bool focused, FocusReason reason) override;
    // Commits what was typed since the field last showed its value (a field that commits on
    // Return or on losing the focus), and shows the value as the model now has it.
    bool commitEditing(ViewGraph& graph) override;
    bool canPerform(EditCommand command) const override;
    bool perform(ViewGraph& graph, EditCommand command) override;
    // Replaces the whole text, as assistive technology edits it: while editing, as one undoable
    // edit with the caret after it; otherwise written to the binding and committed, as a finished
    // edit is. False when the field is disabled.
    bool replaceText(ViewGraph& graph, const std::string& text);

    void draw(DrawContext& context) const override;
    // What it shows, the caret and selection while editing, and the environment's values it draws
    // with: a field whose text stands is not drawn again when something else changes.
    std::optional<std::uint64_t> drawSignature() const override;
    // The focus ring reaches past the frame.
    Rect drawExtent() const override;
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    detail::TextEditState* mutableEditState() const;
    std::string bound() const;
    void changed(ViewGraph& graph, const std::string& before);
    // Hands the text being edited to `commit` and shows what the model made of it.
    void commitTyped();
    // Takes an undo step for an edit of `kind` that left `prior` behind (a run of typing, or of
    // deleting, stays one step).
    static void recordEdit(detail::TextEditState& s, detail::TextEditState::Snapshot prior, detail::TextEditState::EditKind kind);
    bool undoOrRedo(ViewGraph& graph, bool redo);
    void paste(ViewGraph& graph, std::string text);
    Rect textArea() const;
    Point textOrigin() const;
    Model model_;
    // What its last measurement read besides the environment: the text, the placeholder and
    // whether it wraps; none before it was measured.
    std::optional<std::tuple<std::string, std::string, bool>> measuredWith_;
};

} // namespace orvane::platform::ui
