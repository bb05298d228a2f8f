/*
 * Implements an editable text field, of one line or many, and the views built on it. What is being
 * edited lives in the graph's interaction state under the node's identity: it is made when focus
 * arrives and erased when focus goes, and without it the field shows the model's value. Typing and
 * pasting alter that state, store an undo step with recordEdit() and report through changed(). A
 * model can take each change through `edited`, or the whole text through `commit` on Return, on
 * commitEditing() or when focus goes. Placing scrolls the caret into view; drawing and pointer
 * presses use that scroll.
 */
#include "platform/ui/nodes/TextFieldNode.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/DrawSignature.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/NumberFormat.h"
#include "platform/ui/detail/TextEditing.h"
#include "platform/ui/detail/TextEngine.h"
#include "platform/ui/detail/TextGeometry.h"
#include "platform/ui/nodes/GestureNodes.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

using detail::ControlPalette;
using detail::TextEngine;
using detail::TextLayoutRequest;
namespace editing = detail::editing;

namespace {

// Room for the caret is part of the width sums in measuring, aligning, scrolling and wrapping, so
// the bar still fits after the last character. A text area 200 wide wraps at 198.5. Those sums
// have to stay in step with each other.
constexpr double caretWidth = 1.5;

bool bordered(const Environment& e) { return e.textFieldStyle != TextFieldStyle::plain; }

// A plain field has no insets, so its text area is its whole frame.
EdgeInsets padding(const Environment& e, bool multiline) {
    if (!bordered(e)) return {};
    return multiline ? EdgeInsets{5, 6, 5, 6} : EdgeInsets{4, 7, 4, 7};
}

// Measuring, caret lookup, pointer positions and drawing all build their layout here. They have to
// pass the same text and wrap width, or a caret index is worked out for other line breaks than
// those on screen. Without a wrap width the text is not wrapped.
TextLayoutRequest requestFor(const std::string& text, const Environment& env, std::optional<double> wrap) {
    TextLayoutRequest r;
    detail::TextLayoutRun run;
    run.string = text;
    run.font = env.font;
    r.runs.push_back(std::move(run));
    r.width = wrap;
    // Text too long for the field is scrolled, so it must not be shortened with an ellipsis.
    r.ellipsize = false;
    r.lineSpacing = finiteOr(env.lineSpacing, 0);
    return r;
}

// The caret's rectangle in layout coordinates (before the layout's own offset).
Rect caretIn(const TextLayoutRequest& request, std::size_t index) {
    PangoLayout* layout = TextEngine::shared().layout(request);
    PangoRectangle strong;
    // Pango takes a byte index, like the rest of the editing code, and answers in units of
    // 1/PANGO_SCALE: with a scale of 1024, 5120 becomes 5. The strong cursor is the one for text
    // running in the layout's base direction.
    pango_layout_get_cursor_pos(layout, static_cast<int>(index), &strong, nullptr);
    return Rect(static_cast<double>(strong.x) / PANGO_SCALE, static_cast<double>(strong.y) / PANGO_SCALE, caretWidth,
                static_cast<double>(strong.height) / PANGO_SCALE);
}

// The stop on the line above (below) `index` nearest to `x`; the ends of the text past the
// first (last) line.
std::size_t verticalMove(const TextLayoutRequest& request, const std::string& text, std::size_t index, int direction, double x) {
    PangoLayout* layout = TextEngine::shared().layout(request);
    int line = 0, xPos = 0;
    // FALSE asks for the leading edge of the character at `index`. Only the line number is used
    // here; the horizontal position comes in as `x`.
    pango_layout_index_to_line_x(layout, static_cast<int>(index), FALSE, &line, &xPos);
    int target = line + direction;
    if (target < 0) return 0;
    if (target >= pango_layout_get_line_count(layout)) return text.size();
    PangoLayoutLine* l = pango_layout_get_line_readonly(layout, target);
    int found = 0, trailing = 0;
    pango_layout_line_x_to_index(l, static_cast<int>(std::lround(x * PANGO_SCALE)), &found, &trailing);
    std::size_t at = std::min(static_cast<std::size_t>(std::max(0, found)), text.size());
    // Pango reports the character hit and, when its far half was hit, how many characters to step
    // over. Steps are whole UTF-8 characters: for a two-byte letter at byte 4 with `trailing` 1,
    // the caret goes to 6, not into the middle of the letter.
    for (int i = 0; i < trailing && at < text.size(); ++i) at = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
    return editing::snap(text, at);
}

// Where the line of `index` starts and ends.
std::pair<std::size_t, std::size_t> lineAround(const TextLayoutRequest& request, const std::string& text, std::size_t index) {
    PangoLayout* layout = TextEngine::shared().layout(request);
    int line = 0, xPos = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(index), FALSE, &line, &xPos);
    PangoLayoutLine* l = pango_layout_get_line_readonly(layout, line);
    // Pango's line start and length are in bytes, so they index the string directly; the limits
    // keep the pair inside it.
    std::size_t start = static_cast<std::size_t>(std::max(0, l->start_index));
    std::size_t end = std::min(text.size(), start + static_cast<std::size_t>(std::max(0, l->length)));
    // A line ended by a break keeps the caret before the break.
    return {start, end};
}

// Control is let through, as it drives the editing commands; keys with Alt or Super are left to
// others.
bool plainKeys(Modifiers m) { return !m.has(Modifier::alt) && !m.has(Modifier::super); }

} // namespace

TextFieldNode::TextFieldNode(Model model) : model_(std::move(model)) {
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::textField);
    if (!model_.placeholder.empty()) accessibility.label = model_.placeholder;
}

// Null before the node has its graph state and while no edit is under way. The result points into
// the graph's map, so it must not be used after something that can erase the entry, such as a loss
// of focus.
detail::TextEditState* TextFieldNode::mutableEditState() const {
    if (!state()) return nullptr;
    auto& edits = state()->interaction().edits;
    auto it = edits.find(identity());
    return it == edits.end() ? nullptr : &it->second;
}

const detail::TextEditState* TextFieldNode::editState() const { return mutableEditState(); }

// An entry alone is not enough: the focus has to be on this identity as well. Otherwise text()
// shows the model's value.
bool TextFieldNode::isEditing() const { return state() && state()->interaction().focused == identity() && editState(); }

// The model's value is cleaned by the same function as typed text. Characters the field would not
// accept therefore do not make the two differ when they are compared with the baseline. A model
// without `read` shows as empty.
std::string TextFieldNode::bound() const { return model_.read ? editing::sanitized(model_.read(environment()), model_.multiline) : std::string(); }

std::string TextFieldNode::text() const {
    if (isEditing()) return editState()->text;
    return bound();
}

void TextFieldNode::resolveContent(ResolveContext& context) {
    attach(context);
    // A change of the bound text from outside reaches a field being edited unless the user has
    // typed something of their own since.
    if (auto* s = mutableEditState(); s && model_.read) {
        std::string now = bound();
        // With text and baseline both "5" and the model now at "7", the field takes over "7". Had
        // the user typed "56", that would stay, and only the baseline would become "7".
        if (now != s->baseline) {
            if (s->text == s->baseline) {
                s->text = now;
                // The new text may be shorter, or have other character boundaries at the old
                // index, so both ends are limited and then snapped.
                s->caret = editing::snap(now, std::min(s->caret, now.size()));
                s->anchor = editing::snap(now, std::min(s->anchor, now.size()));
            }
            // Moves on in either case, so one outside change is dealt with once and not again at
            // each resolve.
            s->baseline = now;
        }
    }
    accessibility.value = text();
}

Rect TextFieldNode::textArea() const {
    EdgeInsets p = padding(environment(), model_.multiline);
    const Rect& f = frame();
    return Rect(f.x + p.leading, f.y + p.top, std::max(0.0, f.width - p.leading - p.trailing), std::max(0.0, f.height - p.top - p.bottom));
}

// Compares against the tuple that measure() stores, so both places must list the same values in
// the same order. While the field is edited the answer is false, whatever the text.
bool TextFieldNode::layoutFollowsContent() const {
    // Not measured yet, it has no size to keep.
    return !isEditing() && (!measuredWith_ || *measuredWith_ == std::tuple(text(), model_.placeholder, model_.multiline));
}

Size TextFieldNode::measure(ProposedSize p) {
    measuredWith_.emplace(text(), model_.placeholder, model_.multiline);
    const Environment& env = environment();
    EdgeInsets pad = padding(env, model_.multiline);
    double horizontal = pad.leading + pad.trailing, vertical = pad.top + pad.bottom;
    auto& engine = TextEngine::shared();
    // Taken from an empty string, so the height of a single line does not depend on what is typed,
    // and an empty editor is still one line high.
    double lineHeight = engine.measure(requestFor("", env, std::nullopt)).size.height;
    if (model_.multiline) {
        double width = p.width && std::isfinite(*p.width) ? std::max(0.0, *p.width) : 200;
        // At least 1, because a field narrower than its padding would give a negative width, which
        // Pango takes as no wrapping at all.
        double textHeight = engine.measure(requestFor(text(), env, std::max(1.0, width - horizontal - caretWidth))).size.height;
        double height = p.height && std::isfinite(*p.height) ? std::max(0.0, *p.height) : std::max(lineHeight, textHeight) + vertical;
        return {width, height};
    }
    double height = lineHeight + vertical;
    if (p.width && std::isfinite(*p.width)) return {std::max(0.0, *p.width), height};
    // Without a finite width on offer, the wider of text and placeholder decides, with 40 as the
    // least: 30 gives 31.5 with the caret and is raised to 40, 100 gives 101.5. The padding comes
    // on top.
    double content = std::max(engine.measure(requestFor(text(), env, std::nullopt)).size.width,
                              engine.measure(requestFor(model_.placeholder, env, std::nullopt)).size.width);
    return {std::max(40.0, content + caretWidth) + horizontal, height};
}

// The point where the text's top-leading corner goes, scroll included. pressBegan() and
// dragChanged() subtract it from the pointer's location, and draw() starts from it, so a press
// finds the character seen there.
Point TextFieldNode::textOrigin() const {
    Rect area = textArea();
    const detail::TextEditState* s = isEditing() ? editState() : nullptr;
    Point scroll = s ? s->scroll : Point{};
    Point origin{area.x - scroll.x, area.y - scroll.y};
    // A single line that fits sits at the side the text alignment names; a longer one scrolls
    // from the leading edge as usual.
    TextAlignment alignment = environment().multilineTextAlignment;
    if (!model_.multiline && alignment != TextAlignment::leading) {
        std::string shown = text();
        const std::string& measured = shown.empty() ? model_.placeholder : shown;
        double width = TextEngine::shared().measure(requestFor(measured, environment(), std::nullopt)).size.width + caretWidth;
        double room = area.width - width;
        // With an area of 200 and a text of 48.5 plus the caret, 150 is left: trailing text moves
        // by 150, centred text by 75. An empty field is placed by the width of its placeholder.
        if (room > 0) origin.x += alignment == TextAlignment::trailing ? room : room / 2;
    }
    return origin;
}

// Works only on a field being edited; the scroll is part of the edit state, so a field without it
// shows its text from the start.
void TextFieldNode::placeContent(const Rect&, ProposedSize) {
    detail::TextEditState* s = isEditing() ? mutableEditState() : nullptr;
    if (!s) return;
    // Scrolls the text just far enough to keep the caret in view.
    Rect area = textArea();
    auto request = requestFor(s->text, environment(), model_.multiline ? std::optional<double>(std::max(1.0, area.width - caretWidth)) : std::nullopt);
    auto metrics = TextEngine::shared().measure(request);
    Rect caret = caretIn(request, s->caret);
    double x = caret.x - metrics.offset.x, y = caret.y - metrics.offset.y;
    if (model_.multiline) {
        // Lines are wrapped to the area, so there is nothing to scroll sideways.
        s->scroll.x = 0;
        if (y - s->scroll.y < 0) s->scroll.y = y;
        if (y + caret.height - s->scroll.y > area.height) s->scroll.y = y + caret.height - area.height;
        s->scroll.y = std::clamp(s->scroll.y, 0.0, std::max(0.0, metrics.size.height - area.height));
    } else {
        s->scroll.y = 0;
        if (x - s->scroll.x < 0) s->scroll.x = x;
        // In an area 100 wide, a caret at 120 with no scroll needs 120 + 1.5 - 100 = 21.5, which
        // puts the bar against the trailing edge.
        if (x + caretWidth - s->scroll.x > area.width) s->scroll.x = x + caretWidth - area.width;
        // After text has been deleted the old scroll may be too large; the upper limit pulls it
        // back so no empty space stays behind the end. Text that fits has a limit of 0.
        s->scroll.x = std::clamp(s->scroll.x, 0.0, std::max(0.0, metrics.size.width + caretWidth - area.width));
    }
}

// Starts and ends an edit. The entry in `edits` is made here, and the loss of focus is where a
// model with `commit` gets the final text.
void TextFieldNode::focusChanged(ViewGraph& graph, bool focused, FocusReason reason) {
    auto& edits = graph.state().interaction().edits;
    if (focused) {
        bool fresh = edits.find(identity()) == edits.end();
        auto& s = edits[identity()];
        // A pointer press on a field that already has an entry keeps its text, caret and scroll,
        // and pressBegan() then moves the caret. In the other cases the edit starts from the
        // model's value with the caret at the end.
        if (fresh || reason != FocusReason::pointer) {
            s.text = s.baseline = bound();
            s.caret = s.anchor = s.text.size();
            s.scroll = {};
        }
        // Focus from the keyboard or the program selects everything, ready to be replaced.
        if (reason != FocusReason::pointer) editing::selectAll(s);
    } else {
        auto it = edits.find(identity());
        if (it != edits.end()) {
            // Copied first, as erasing the entry destroys the string. The entry goes before the
            // commit, so code that reads the field during the write gets the model's value.
            std::string text = it->second.text;
            edits.erase(it);
            if (model_.commit) {
                // What it writes may be read by views that observe nothing of it.
                model_.commit(text, environment());
                graph.invalidate();
                return;
            }
        }
    }
    // The field shows its caret as it resolves: no body runs for the focus alone.
    graph.scheduleRebuild(*this);
}

// Callers make sure that there is an edit state and a `commit`; neither is checked here.
void TextFieldNode::commitTyped() {
    std::string text = mutableEditState()->text;
    model_.commit(text, environment());
    // The committed value is shown as the model now has it (an integer field formats it).
    if (auto* after = mutableEditState(); after && model_.read) {
        std::string shown = bound();
        after->text = after->baseline = shown;
        after->caret = after->anchor = shown.size();
    }
}

// Hands over typed text while the edit goes on: focus and edit state stay. True only when
// something was committed.
bool TextFieldNode::commitEditing(ViewGraph& graph) {
    detail::TextEditState* s = isEditing() ? mutableEditState() : nullptr;
    // Nothing typed since the field last showed the model's value: nothing to hand over.
    if (!s || !model_.commit || s->text == s->baseline) return false;
    commitTyped();
    // What it writes may be read by views that observe nothing of it.
    graph.invalidate();
    return true;
}

void TextFieldNode::pressBegan(ViewGraph& graph, const PointerInput& input) {
    // Focus comes first because it creates the edit state read on the next line. If there is still
    // none, the press does nothing more.
    graph.focus(*this, FocusReason::pointer);
    detail::TextEditState* s = mutableEditState();
    if (!s) return;
    Rect area = textArea();
    Point origin = textOrigin();
    auto request = requestFor(s->text, environment(), model_.multiline ? std::optional<double>(std::max(1.0, area.width - caretWidth)) : std::nullopt);
    auto metrics = TextEngine::shared().measure(request);
    // Undoes what draw() does: the text's origin is subtracted and the layout's own offset added.
    // At 50, with the origin at 20 and no offset, the position in the layout is 30.
    std::size_t at = detail::caretIndexAt(request, s->text, {input.location.x - origin.x + metrics.offset.x, input.location.y - origin.y + metrics.offset.y});
    // A press ends a run of typing, so the next character starts an undo step of its own.
    s->lastEdit = detail::TextEditState::EditKind::none;
    if (input.clickCount >= 3) {
        editing::selectAll(*s);
    } else if (input.clickCount == 2) {
        auto [from, to] = editing::wordAround(s->text, at);
        s->anchor = from;
        s->caret = to;
    } else {
        editing::moveTo(*s, at, input.modifiers.has(Modifier::shift));
    }
    graph.setNeedsLayout();
}

void TextFieldNode::dragChanged(ViewGraph& graph, const PointerInput& input) {
    // A press that has not moved stays a click, and a drag after a double or triple click keeps
    // the word or text those selected.
    if (input.location == input.start || input.clickCount > 1) return;
    detail::TextEditState* s = mutableEditState();
    if (!s) return;
    Rect area = textArea();
    Point origin = textOrigin();
    auto request = requestFor(s->text, environment(), model_.multiline ? std::optional<double>(std::max(1.0, area.width - caretWidth)) : std::nullopt);
    auto metrics = TextEngine::shared().measure(request);
    std::size_t at = detail::caretIndexAt(request, s->text, {input.location.x - origin.x + metrics.offset.x, input.location.y - origin.y + metrics.offset.y});
    editing::moveTo(*s, at, true);
    graph.setNeedsLayout();
}

// `before` is the text ahead of the edit, so a move of the caret writes nothing to the model. A
// model with only `commit` keeps its old baseline here, and that difference tells commitEditing()
// that something was typed.
void TextFieldNode::changed(ViewGraph& graph, const std::string& before) {
    detail::TextEditState* s = mutableEditState();
    if (s && s->text != before && model_.edited) {
        // Written on every change; the written text is the new baseline, so it is not mistaken
        // for a change from outside.
        s->baseline = s->text;
        model_.edited(s->text);
    }
    graph.setNeedsLayout();
}

// Editing and movement keys alter the state inside the switch and run on to the common end, which
// records and reports the change. Commands return directly from perform(), which does its own
// recording. False means the key was not used.
bool TextFieldNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    if (!isEnabled()) return false;
    detail::TextEditState* s = mutableEditState();
    if (!s) {
        // A key can arrive before an edit has begun. Starting it as focus from the program selects
        // the whole text, so the first character typed replaces it.
        focusChanged(graph, true, FocusReason::program);
        s = mutableEditState();
        if (!s) return false;
    }
    Modifiers m = e.modifiers.withoutLocks();
    if (!plainKeys(m)) return false;
    bool control = m.has(Modifier::control), shift = m.has(Modifier::shift);
    std::string before = s->text;
    using EditKind = detail::TextEditState::EditKind;
    // Taken before the switch, as the editing functions change the state in place. It is compared
    // at the end: a key that leaves the text as it was, such as Backspace at the very start, adds
    // no undo step.
    detail::TextEditState::Snapshot prior{s->text, s->caret, s->anchor};
    EditKind kind = EditKind::other;
    Rect area = textArea();
    auto request = [&] {
        return requestFor(s->text, environment(), model_.multiline ? std::optional<double>(std::max(1.0, area.width - caretWidth)) : std::nullopt);
    };
    switch (e.keysym) {
    case display::keys::returnKey:
    case display::keys::keypadEnter:
        if (model_.multiline && !control) {
            editing::insert(*s, "\n");
            kind = EditKind::typing;
            break;
        }
        if (control) return false;
        // The commit comes before the submit, so whatever the submit sets off finds the model
        // already written.
        if (model_.commit) commitTyped();
        SubmitNode::submitFrom(*this);
        graph.setNeedsLayout();
        return true;
    case display::keys::backSpace:
        editing::deleteBackward(*s, control);
        kind = EditKind::deleting;
        break;
    case display::keys::deleteKey:
        editing::deleteForward(*s, control);
        kind = EditKind::deleting;
        break;
    case display::keys::left:
        // With a selection and no Shift, the arrows do not step but collapse it to one side: for 2
        // to 5, Left goes to 2 and Right to 5.
        if (editing::hasSelection(*s) && !shift) editing::moveTo(*s, editing::selection(*s).first, false);
        else editing::moveTo(*s, control ? editing::previousWord(s->text, s->caret) : editing::previousStop(s->text, s->caret), shift);
        break;
    case display::keys::right:
        if (editing::hasSelection(*s) && !shift) editing::moveTo(*s, editing::selection(*s).second, false);
        else editing::moveTo(*s, control ? editing::nextWord(s->text, s->caret) : editing::nextStop(s->text, s->caret), shift);
        break;
    case display::keys::home:
    case display::keys::end: {
        bool toEnd = e.keysym == display::keys::end;
        std::size_t target = toEnd ? s->text.size() : 0;
        if (model_.multiline && !control) {
            auto [start, end] = lineAround(request(), s->text, s->caret);
            // If the line's end lies past its newline, End stops in front of it: in "ab\n" an end
            // of 3 becomes 2. Otherwise the caret would appear on the next line.
            target = toEnd ? (end > start && end <= s->text.size() && s->text[end - 1] == '\n' ? end - 1 : end) : start;
        }
        editing::moveTo(*s, target, shift);
        break;
    }
    case display::keys::up:
    case display::keys::down: {
        int direction = e.keysym == display::keys::up ? -1 : 1;
        if (!model_.multiline) {
            editing::moveTo(*s, direction < 0 ? 0 : s->text.size(), shift);
            break;
        }
        auto r = request();
        // Remembers the column over several moves: from x 80 through a line only 30 wide, the
        // caret comes back to 80 on the next long line instead of staying at 30.
        double goal = s->goalX.value_or(caretIn(r, s->caret).x);
        std::size_t target = verticalMove(r, s->text, s->caret, direction, goal);
        editing::moveTo(*s, target, shift);
        // Stored after moveTo(), so the goal holds whatever that call does to the state.
        s->goalX = goal;
        break;
    }
    default:
        if (control) {
            // Shift or Caps Lock gives capital letters, which are folded to small ones:
            // Ctrl+Shift+Z arrives as 'Z', matches 'z', and Shift then makes it a redo.
            std::uint32_t letter = e.keysym >= 'A' && e.keysym <= 'Z' ? e.keysym - 'A' + 'a' : e.keysym;
            switch (letter) {
            case 'a': editing::selectAll(*s); break;
            case 'z': return perform(graph, shift ? EditCommand::redo : EditCommand::undo);
            case 'y': return perform(graph, EditCommand::redo);
            case 'x': return perform(graph, EditCommand::cut);
            case 'c': return perform(graph, EditCommand::copy);
            case 'v': return perform(graph, EditCommand::paste);
            default: return false;
            }
            break;
        }
        if (e.text.empty()) return false;
        {
            std::string typed = editing::sanitized(e.text, model_.multiline);
            // Text of which nothing is left after cleaning counts as unused, and the key goes
            // unhandled.
            if (typed.empty()) return false;
            editing::insert(*s, typed);
            kind = EditKind::typing;
        }
        break;
    }
    // Moving the caret ends a run of typing: what comes next is a step of its own.
    if (s->text != prior.text) recordEdit(*s, std::move(prior), kind);
    else s->lastEdit = EditKind::none;
    changed(graph, before);
    return true;
}

// Groups edits into undo steps. Typing "abc" stores one snapshot, from before the "a": "b" and "c"
// have the kind of the last edit and continue its run, so one undo takes back all three. Edits of
// kind `other`, such as cut and paste, get a step each.
void TextFieldNode::recordEdit(detail::TextEditState& s, detail::TextEditState::Snapshot prior, detail::TextEditState::EditKind kind) {
    using EditKind = detail::TextEditState::EditKind;
    constexpr std::size_t maximumSteps = 100;
    bool continuesRun = kind != EditKind::other && kind == s.lastEdit && !s.undo.empty();
    if (!continuesRun) {
        s.undo.push_back(std::move(prior));
        // The 101st step pushes out the oldest one.
        if (s.undo.size() > maximumSteps) s.undo.erase(s.undo.begin());
    }
    // The undone steps led on from a text that has now been changed, so they can no longer be
    // redone.
    s.redo.clear();
    s.lastEdit = kind;
}

// Commands that alter the text need an enabled field; copying and selecting do not. Paste is
// offered without knowing whether the clipboard holds text, as that is learnt only by asking.
bool TextFieldNode::canPerform(EditCommand command) const {
    const detail::TextEditState* s = isEditing() ? editState() : nullptr;
    if (!s) return false;
    bool enabled = isEnabled();
    switch (command) {
    case EditCommand::undo: return enabled && !s->undo.empty();
    case EditCommand::redo: return enabled && !s->redo.empty();
    case EditCommand::cut: return enabled && editing::hasSelection(*s);
    case EditCommand::copy: return editing::hasSelection(*s);
    case EditCommand::paste: return enabled;
    case EditCommand::selectAll: return !s->text.empty();
    }
    return false;
}

bool TextFieldNode::perform(ViewGraph& graph, EditCommand command) {
    // Also guarantees the edit state, which is why the pointer below is used without a check, here
    // and in undoOrRedo().
    if (!canPerform(command)) return false;
    detail::TextEditState* s = mutableEditState();
    switch (command) {
    case EditCommand::undo: return undoOrRedo(graph, false);
    case EditCommand::redo: return undoOrRedo(graph, true);
    case EditCommand::copy:
    case EditCommand::cut: {
        auto [from, to] = editing::selection(*s);
        bool held = graph.clipboard().setText(s->text.substr(from, to - from));
        // A cut the clipboard did not take leaves the text where it is.
        if (command == EditCommand::cut && held) {
            std::string before = s->text;
            detail::TextEditState::Snapshot prior{s->text, s->caret, s->anchor};
            editing::deleteBackward(*s, false);
            recordEdit(*s, std::move(prior), detail::TextEditState::EditKind::other);
            changed(graph, before);
        }
        return true;
    }
    case EditCommand::paste: {
        // Another program's clipboard answers later; by then the field may be gone or done.
        graph.clipboard().requestText([&graph, alive = graph.lifetime(), id = identity()](std::optional<std::string> text) {
            // `alive` has to be tested before the graph is touched, since the graph is held by
            // reference. The field is then looked up by identity, because another node may have
            // taken this one's place in the meantime.
            if (!text || alive.expired()) return;
            if (auto* field = dynamic_cast<TextFieldNode*>(graph.nodeWithIdentity(id))) field->paste(graph, std::move(*text));
        });
        return true;
    }
    case EditCommand::selectAll:
        editing::selectAll(*s);
        s->lastEdit = detail::TextEditState::EditKind::none;
        graph.setNeedsLayout();
        return true;
    }
    return false;
}

// Moves one snapshot between two stacks: the present text goes on the opposite stack and the
// latest snapshot becomes the text, so an undo can be redone and the other way round. recordEdit()
// is not used, as it would clear the redo stack.
bool TextFieldNode::undoOrRedo(ViewGraph& graph, bool redo) {
    detail::TextEditState* s = mutableEditState();
    auto& from = redo ? s->redo : s->undo;
    auto& to = redo ? s->undo : s->redo;
    if (from.empty()) return false;
    std::string before = s->text;
    to.push_back({s->text, s->caret, s->anchor});
    detail::TextEditState::Snapshot back = std::move(from.back());
    from.pop_back();
    s->text = std::move(back.text);
    s->caret = back.caret;
    s->anchor = back.anchor;
    s->lastEdit = detail::TextEditState::EditKind::none;
    changed(graph, before);
    return true;
}

// During an edit the replacement is one undoable step, and a model with only `commit` gets it when
// the edit is committed. False only for a disabled field.
bool TextFieldNode::replaceText(ViewGraph& graph, const std::string& text) {
    if (!isEnabled()) return false;
    std::string clean = editing::sanitized(text, model_.multiline);
    if (detail::TextEditState* s = isEditing() ? mutableEditState() : nullptr) {
        std::string before = s->text;
        detail::TextEditState::Snapshot prior{s->text, s->caret, s->anchor};
        s->text = clean;
        s->caret = s->anchor = clean.size();
        recordEdit(*s, std::move(prior), detail::TextEditState::EditKind::other);
        changed(graph, before);
        return true;
    }
    // With no edit under way there is no state to change, so the text goes straight to the model
    // through whichever callbacks it has.
    if (model_.edited) model_.edited(clean);
    if (model_.commit) model_.commit(clean, environment());
    graph.invalidate();
    return true;
}

// Runs when the clipboard answers, so focus and enabled state are checked afresh. The text goes in
// at the caret as it is now, not where it was when the paste was asked for.
void TextFieldNode::paste(ViewGraph& graph, std::string text) {
    detail::TextEditState* s = isEditing() && isEnabled() ? mutableEditState() : nullptr;
    if (!s) return;
    std::string pasted = editing::sanitized(text, model_.multiline);
    if (pasted.empty()) return;
    std::string before = s->text;
    detail::TextEditState::Snapshot prior{s->text, s->caret, s->anchor};
    editing::insert(*s, pasted);
    recordEdit(*s, std::move(prior), detail::TextEditState::EditKind::other);
    changed(graph, before);
}

void TextFieldNode::draw(DrawContext& context) const {
    const Environment& env = environment();
    ColorScheme scheme = env.colorScheme;
    const Rect& f = frame();
    bool editing = isEditing();
    bool windowFocused = state() && state()->interaction().windowFocused;
    if (bordered(env)) {
        Path field;
        field.addRoundedRect(f, 6);
        context.fill(field, ControlPalette::fieldFill(), scheme, f);
        Path border;
        border.addRoundedRect(f.insetBy(0.5, 0.5), 5.5);
        context.stroke(border, ControlPalette::controlBorder(), StrokeStyle{.lineWidth = 1}, scheme, f);
        if (editing && windowFocused && env.focusEffectEnabled) {
            Path ring;
            ring.addRoundedRect(f.insetBy(-1.5, -1.5), 7.5);
            context.stroke(ring, ControlPalette::accent().opacity(0.55), StrokeStyle{.lineWidth = 3}, scheme, f);
        }
    }
    Rect area = textArea();
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // Wider than the text area by one caret width on each side, so a caret at either edge is not
    // cut. The outer save and restore keep the clip from what is drawn later.
    cairo_rectangle(cr, area.x - caretWidth, area.y, area.width + 2 * caretWidth, area.height);
    cairo_clip(cr);

    std::string shown = text();
    std::optional<double> wrap = model_.multiline ? std::optional<double>(std::max(1.0, area.width - caretWidth)) : std::nullopt;
    auto& engine = TextEngine::shared();
    Point origin = textOrigin();
    bool placeholder = shown.empty();
    auto request = requestFor(placeholder ? model_.placeholder : shown, env, wrap);
    auto metrics = engine.measure(request);
    // A single line sits in the middle of the field's height.
    if (!model_.multiline) origin.y = area.y + (area.height - metrics.size.height) / 2;
    const detail::TextEditState* s = editing ? editState() : nullptr;

    if (s && editing::hasSelection(*s) && !placeholder) {
        auto [from, to] = editing::selection(*s);
        Color fill = windowFocused ? ControlPalette::selection() : ControlPalette::track();
        detail::fillSelection(context, request, {origin.x - metrics.offset.x, origin.y - metrics.offset.y}, from, to, model_.multiline, fill,
                              scheme, area);
    }

    // The placeholder's colour comes before the disabled one, so an empty disabled field looks
    // like an empty enabled one.
    Paint ink = placeholder ? Paint(ControlPalette::tertiaryLabel()) : env.isEnabled ? env.foreground : Paint(ControlPalette::secondaryLabel());
    cairo_save(cr);
    context.setSource(ink, scheme, area);
    cairo_move_to(cr, origin.x - metrics.offset.x, origin.y - metrics.offset.y);
    pango_cairo_show_layout(cr, engine.layout(request));
    cairo_restore(cr);

    if (s && windowFocused && !editing::hasSelection(*s)) {
        // Laid out from the real text, not the placeholder, because the caret index belongs to
        // that text. In an empty field it is the caret of an empty line.
        auto caretRequest = requestFor(shown, env, wrap);
        auto caretMetrics = engine.measure(caretRequest);
        Rect caret = caretIn(caretRequest, s->caret);
        Path bar;
        bar.addRect(Rect(origin.x + caret.x - caretMetrics.offset.x, origin.y + caret.y - caretMetrics.offset.y, caretWidth, caret.height));
        context.fill(bar, ControlPalette::tint(env), scheme, area);
    }
    cairo_restore(cr);
}

// Sums up in one number what the drawing depends on; a new value that draw() reads has to be added
// here as well. Caret, anchor and scroll count only during an edit. Without a result when the
// foreground or the tint cannot be added.
std::optional<std::uint64_t> TextFieldNode::drawSignature() const {
    const Environment& env = environment();
    const bool editing = isEditing();
    detail::DrawSignature signature;
    signature.add(std::string_view(text())).add(std::string_view(model_.placeholder)).add(model_.multiline).add(editing);
    signature.add(state() && state()->interaction().windowFocused);
    if (const detail::TextEditState* s = editing ? editState() : nullptr)
        signature.add(static_cast<std::uint64_t>(s->caret)).add(static_cast<std::uint64_t>(s->anchor)).add(s->scroll.x).add(s->scroll.y);
    signature.add(env.font).add(env.lineSpacing).add(static_cast<int>(env.colorScheme)).add(env.isEnabled).add(env.focusEffectEnabled);
    signature.add(static_cast<int>(env.textFieldStyle)).add(static_cast<int>(env.multilineTextAlignment));
    if (!signature.add(env.foreground, env.colorScheme) || !signature.add(ControlPalette::tint(env), env.colorScheme)) return std::nullopt;
    return signature.value();
}

Rect TextFieldNode::drawExtent() const {
    // The ring: 3 points wide, centred 1.5 points outside the frame.
    return bordered(environment()) ? frame().insetBy(-3, -3) : frame();
}

namespace {
View fieldView(TextFieldNode::Model model) { return View(std::make_shared<TextFieldNode>(std::move(model))).cursor(PointerShape::iBeam); }
} // namespace

// Writes the binding on each change of the text. There is no `commit`, so Return just submits and
// the loss of focus writes nothing.
View TextField(std::string placeholder, Binding<std::string> text) {
    TextFieldNode::Model m;
    m.read = [text](const Environment&) { return text.get(); };
    m.edited = [text](const std::string& t) { text.set(t); };
    m.placeholder = std::move(placeholder);
    return fieldView(std::move(m));
}

// Works like TextField but wraps, and takes Return as a line break; with Control held, Return is
// left unhandled.
View TextEditor(Binding<std::string> text, std::string placeholder) {
    TextFieldNode::Model m;
    m.read = [text](const Environment&) { return text.get(); };
    m.edited = [text](const std::string& t) { text.set(t); };
    m.placeholder = std::move(placeholder);
    m.multiline = true;
    return fieldView(std::move(m));
}

// Has no `edited`, so what is typed stays in the edit state until it is committed, and a
// half-typed number does not reach the binding. Reading and parsing use the same locale, so a
// value shown with its formatting is parsed by the same rules.
View IntegerField(std::string placeholder, Binding<int> value) {
    TextFieldNode::Model m;
    m.read = [value](const Environment& e) { return detail::formatInteger(value.get(), e.localeID); };
    m.commit = [value](const std::string& t, const Environment& e) {
        // Text that is no number leaves the value as it was (the field shows it again).
        if (auto parsed = detail::parseInteger(t, e.localeID)) value.set(*parsed);
    };
    m.placeholder = std::move(placeholder);
    return fieldView(std::move(m));
}

} // namespace orvane::platform::ui
