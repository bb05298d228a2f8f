// The text of labels and fields as clients read it, and fields edited through their binding.
// Offsets count characters, as the protocol does; any outside the text is answered with an error.

#include "platform/atspi/AccessibleTree.h"

#include "platform/atspi/AnswerHelpers.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/nodes/TextNode.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::atspi {

using namespace answers;

namespace text_detail {

// The stretch of `text` around `offset` for a granularity (0 character, 1 word, 2 sentence,
// 3 line, 4 paragraph): characters and words on their own, lines as drawn (`lineStarts`, the
// offsets where drawn lines begin, when the text is drawn on several), the rest as the whole text
// (our texts are one paragraph).
std::pair<glong, glong> stretch(const std::string& text, glong offset, std::uint32_t granularity, const std::vector<glong>& lineStarts) {
    // Offsets here are characters, not bytes. An offset equal to the count is allowed by most
    // callers and gives an empty stretch at the end for single characters.
    glong count = characterCount(text);
    if (granularity == 0) return {offset, std::min(offset + 1, count)};
    if (granularity == 3 && lineStarts.size() > 1) {
        // The first line start past the offset ends the line and the one before it begins it: with
        // starts 0, 12 and 25, offset 14 gives 12 to 25, and offset 30 gives 25 to the end.
        auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        glong from = next == lineStarts.begin() ? 0 : *(next - 1);
        return {from, next == lineStarts.end() ? count : std::min(*next, count)};
    }
    // Sentences and paragraphs end up here, and so do lines when the text has no known line starts
    // or only one.
    if (granularity != 1) return {0, count};
    auto isSpace = [&](glong i) { return g_unichar_isspace(g_utf8_get_char(text.c_str() + byteOffset(text, i))); };
    // Both ends walk outwards from the offset, so an offset on the space after a word still gives
    // that word: in "go on", offset 2 gives 0 to 2. Between two spaces the stretch is empty.
    glong from = offset, to = offset;
    while (from > 0 && !isSpace(from - 1)) --from;
    while (to < count && !isSpace(to)) ++to;
    return {from, to};
}

// The protocol's older boundaries (0 character, 1–2 word, 3–4 sentence, 5–6 line) as granularities.
std::uint32_t granularityOfBoundary(std::uint32_t boundary) { return boundary == 0 ? 0 : boundary <= 2 ? 1 : boundary <= 4 ? 2 : 3; }

GVariant* rectangle(const ui::Rect& r) {
    // Each number is rounded on its own to the nearest whole one, since the protocol's rectangle
    // holds integers.
    return g_variant_new("(iiii)", static_cast<gint32>(std::lround(r.x)), static_cast<gint32>(std::lround(r.y)),
                         static_cast<gint32>(std::lround(r.width)), static_cast<gint32>(std::lround(r.height)));
}

} // namespace text_detail

using namespace text_detail;

// --- Text

std::optional<AccessibleTree::PlacedText> AccessibleTree::placedTextOf(const Object& o) const {
    auto* shown = dynamic_cast<const ui::TextNode*>(o.element.content);
    // Fields are left out, so their extents fall back to the whole element. An object without a
    // window stops here too, before the loop below dereferences what onDesktop returns.
    if (!shown || isEditable(o) || !windowOf(o)) return std::nullopt;
    auto layout = shown->characterLayout();
    // Callers index the boxes by character offset, so there must be exactly one box for each
    // character of the text clients read. Refusing an empty layout also lets them take the last
    // box.
    if (layout.characters.empty() || static_cast<glong>(layout.characters.size()) != characterCount(textOf(o))) return std::nullopt;
    // Where the text is drawn, which a transform around it may move and scale.
    ui::Rect drawn = ui::accessibilityFrame(*shown);
    // The ratio of widths scales both axes. A frame 100 wide drawn 150 wide gives 1.5, so a
    // character at x 10 lands 15 from the drawn left edge. A frame of no width keeps 1 and avoids
    // dividing by zero.
    double scale = shown->frame().width > 0 ? drawn.width / shown->frame().width : 1;
    PlacedText placed;
    for (const ui::Rect& c : layout.characters)
        placed.characters.push_back(*onDesktop(o, {drawn.x + c.x * scale, drawn.y + c.y * scale, c.width * scale, c.height * scale}));
    for (std::size_t start : layout.lineStarts) placed.lineStarts.push_back(static_cast<glong>(start));
    return placed;
}

// Answers each method by name from one reading of the text, its length and its placement, so that
// the offset checks and the answer agree. Each branch checks its offsets before it uses them.
Answer AccessibleTree::text(Object& o, const Call& call) {
    const std::string t = textOf(o);
    const glong count = characterCount(t);
    const auto placed = placedTextOf(o);
    // Both choices are const vectors that live until the method returns, so the reference binds
    // without a copy. With no placement the empty one makes stretch treat the whole text as one
    // line.
    const std::vector<glong> noLines, &lineStarts = placed ? placed->lineStarts : noLines;
    const std::string& m = call.method;
    auto* field = fieldOf(o);
    // Null unless the field is being edited, and the selection methods then report no selection.
    const ui::detail::TextEditState* edit = field && field->isEditing() ? field->editState() : nullptr;
    if (m == "GetText") {
        gint32 from = 0, to = 0;
        g_variant_get(call.parameters, "(ii)", &from, &to);
        // An end of -1 stands for the end of the text and must be replaced before the range check,
        // which would refuse it.
        if (to == -1) to = static_cast<gint32>(count);
        if (from < 0 || from > count || to < from || to > count) return badOffset();
        return value(g_variant_new("(s)", characters(t, from, to).c_str()));
    }
    if (m == "SetCaretOffset") {
        gint32 offset = 0;
        g_variant_get(call.parameters, "(i)", &offset);
        if (offset < 0 || offset > count) return badOffset();
        // The caret is not moved: a valid offset is answered with false, one outside the text with
        // an error.
        return boolean(false);
    }
    if (m == "GetCharacterAtOffset") {
        gint32 offset = 0;
        g_variant_get(call.parameters, "(i)", &offset);
        // The end of the text is refused here, unlike in the methods that return a stretch,
        // because no character stands there.
        if (offset < 0 || offset >= count) return badOffset();
        return value(g_variant_new("(i)", static_cast<gint32>(g_utf8_get_char(t.c_str() + byteOffset(t, offset)))));
    }
    if (m == "GetStringAtOffset" || m == "GetTextAtOffset") {
        gint32 offset = 0;
        std::uint32_t granularity = 0;
        g_variant_get(call.parameters, "(iu)", &offset, &granularity);
        if (offset < 0 || offset > count) return badOffset();
        if (granularity > 6) return Answer::error(invalidArgs, "Unknown granularity");
        // The two methods number their units differently: 3 is a line to GetStringAtOffset but a
        // sentence to GetTextAtOffset, whose lines are 5 and 6.
        std::uint32_t g = m == "GetStringAtOffset" ? granularity : granularityOfBoundary(granularity);
        auto [from, to] = stretch(t, offset, g, lineStarts);
        return value(g_variant_new("(sii)", characters(t, from, to).c_str(), static_cast<gint32>(from), static_cast<gint32>(to)));
    }
    if (m == "GetTextBeforeOffset" || m == "GetTextAfterOffset") {
        gint32 offset = 0;
        std::uint32_t boundary = 0;
        g_variant_get(call.parameters, "(iu)", &offset, &boundary);
        if (offset < 0 || offset > count) return badOffset();
        if (boundary > 6) return Answer::error(invalidArgs, "Unknown boundary");
        std::uint32_t g = granularityOfBoundary(boundary);
        auto [from, to] = stretch(t, offset, g, lineStarts);
        // With no neighbour to return, the answer is an empty stretch at the start of the text
        // (before) or at its end (after).
        std::pair<glong, glong> other{m == "GetTextBeforeOffset" ? 0 : count, m == "GetTextBeforeOffset" ? 0 : count};
        if (m == "GetTextBeforeOffset" && from > 0) {
            // The character just before this stretch belongs to the previous one or is the space
            // ending it: in "one two", offset 5 lies in 4 to 7, and offset 3 then gives 0 to 3.
            other = stretch(t, from - 1, g, lineStarts);
        } else if (m == "GetTextAfterOffset" && to < count) {
            glong next = to;
            // The next word begins after the spaces that end this one.
            while (g == 1 && next < count && g_unichar_isspace(g_utf8_get_char(t.c_str() + byteOffset(t, next)))) ++next;
            // In "one two", offset 1 ends its word at 3, the space is skipped and 4 gives "two".
            // If only spaces follow, the empty stretch at the end stays.
            if (next < count) other = stretch(t, next, g, lineStarts);
        }
        return value(g_variant_new("(sii)", characters(t, other.first, other.second).c_str(), static_cast<gint32>(other.first),
                                   static_cast<gint32>(other.second)));
    }
    if (m == "GetAttributeRun" || m == "GetAttributes") {
        gint32 offset = 0;
        if (m == "GetAttributeRun") {
            gboolean includeDefaults = FALSE;
            g_variant_get(call.parameters, "(ib)", &offset, &includeDefaults);
        } else {
            // This method has no flag after the offset, and g_variant_get needs a format that
            // matches the parameters exactly.
            g_variant_get(call.parameters, "(i)", &offset);
        }
        if (offset < 0 || offset > count) return badOffset();
        // No attributes are reported, so the whole text is a single run whatever the offset.
        return value(g_variant_new("(@a{ss}ii)", emptyAttributes(), 0, static_cast<gint32>(count)));
    }
    if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") return value(g_variant_new("(@a{ss})", emptyAttributes()));
    if (m == "GetNSelections") return value(g_variant_new("(i)", edit && edit->caret != edit->anchor ? 1 : 0));
    if (m == "GetSelection") {
        gint32 index = 0;
        g_variant_get(call.parameters, "(i)", &index);
        if (!edit || edit->caret == edit->anchor || index != 0) return Answer::error(invalidArgs, "No selection at index " + std::to_string(index));
        // Caret and anchor are byte offsets into the edited text, so they are converted against
        // that text. The caret may lie before the anchor, hence the smaller one first.
        auto from = characterOffset(edit->text, std::min(edit->caret, edit->anchor)), to = characterOffset(edit->text, std::max(edit->caret, edit->anchor));
        return value(g_variant_new("(ii)", static_cast<gint32>(from), static_cast<gint32>(to)));
    }
    // Where characters are drawn: each where Pango placed it, or, for a field, the whole field.
    auto coordinatesValid = [](std::uint32_t c) { return c <= 2; };
    if (m == "GetCharacterExtents" || m == "GetRangeExtents") {
        gint32 from = 0, to = 0;
        std::uint32_t c = 0;
        if (m == "GetCharacterExtents") {
            g_variant_get(call.parameters, "(iu)", &from, &c);
            // Offset 0 is accepted even in an empty text, which is then answered with the extents
            // of the whole element.
            if (from < 0 || from >= std::max<glong>(count, 1)) return badOffset();
            to = from + 1;
        } else {
            g_variant_get(call.parameters, "(iiu)", &from, &to, &c);
            if (to == -1) to = static_cast<gint32>(count);
            if (from < 0 || from > count || to < from || to > count) return badOffset();
        }
        if (!coordinatesValid(c)) return Answer::error(invalidArgs, "Unknown coordinate type");
        std::optional<ui::Rect> r;
        if (placed) {
            const auto& boxes = placed->characters;
            // An empty range is the place between two characters.
            if (from == to) r = from < count ? boxes[static_cast<std::size_t>(from)] : ui::Rect{boxes.back().maxX(), boxes.back().y, 0, boxes.back().height};
            // The first box starts the union and the others widen it, so a range across two lines
            // gives one rectangle around both. An empty range skips the loop and keeps the box set
            // above.
            for (glong i = from; i < to; ++i) r = r ? r->united(boxes[static_cast<std::size_t>(i)]) : boxes[static_cast<std::size_t>(i)];
        }
        if (!r) r = extentsOf(o);
        return value(rectangle(inCoordinates(o, r.value_or(ui::Rect{}), c)));
    }
    if (m == "GetOffsetAtPoint") {
        gint32 x = 0, y = 0;
        std::uint32_t c = 0;
        g_variant_get(call.parameters, "(iiu)", &x, &y, &c);
        if (!coordinatesValid(c)) return Answer::error(invalidArgs, "Unknown coordinate type");
        if (placed)
            for (std::size_t i = 0; i < placed->characters.size(); ++i)
                if (inCoordinates(o, placed->characters[i], c).contains({static_cast<double>(x), static_cast<double>(y)}))
                    return value(g_variant_new("(i)", static_cast<gint32>(i)));
        // Reached when the point hits no character, and for text without placed characters, such
        // as a field's.
        return value(g_variant_new("(i)", -1));
    }
    return Answer::error(unknownMethod, "No such method");
}

// --- EditableText

bool AccessibleTree::replaceText(Object& o, const std::string& replacement) {
    auto* field = fieldOf(o);
    if (!field || !o.graph || !field->replaceText(*o.graph, replacement)) return false;
    // Makes the next ensureRead go through the windows again, even if no update from the graph has
    // been heard yet.
    windowsStale_ = true;
    return true;
}

// Insertions, cuts and deletions build the complete new text and hand it to replaceText, so a
// refusal by the field comes back as false.
Answer AccessibleTree::editableText(Object& o, const Call& call) {
    const std::string t = textOf(o);
    const glong count = characterCount(t);
    const std::string& m = call.method;
    if (m == "SetTextContents") {
        const gchar* s = nullptr;
        // The string is borrowed from the parameters, so it must not be freed here.
        g_variant_get(call.parameters, "(&s)", &s);
        return boolean(replaceText(o, s));
    }
    if (m == "InsertText") {
        gint32 position = 0, length = 0;
        const gchar* s = nullptr;
        g_variant_get(call.parameters, "(i&si)", &position, &s, &length);
        if (position < 0 || position > count) return badOffset();
        std::string inserted = s;
        // The length counts characters, so "héllo" with length 2 inserts "hé". A negative length,
        // or one beyond the string, inserts all of it.
        if (length >= 0 && length < characterCount(inserted)) inserted = characters(inserted, 0, length);
        return boolean(replaceText(o, characters(t, 0, position) + inserted + characters(t, position, count)));
    }
    gint32 from = 0, to = 0;
    // Handled before the shared range below because it carries one offset, not two. Nothing is
    // pasted: a valid position is answered with false.
    if (m == "PasteText") {
        g_variant_get(call.parameters, "(i)", &from);
        if (from < 0 || from > count) return badOffset();
        return boolean(false);
    }
    g_variant_get(call.parameters, "(ii)", &from, &to);
    if (to == -1) to = static_cast<gint32>(count);
    if (from < 0 || from > count || to < from || to > count) return badOffset();
    if (m == "CopyText" || m == "CutText") {
        bool held = o.graph && o.graph->clipboard().setText(characters(t, from, to));
        // A copy gets an empty reply whether or not the clipboard took the text.
        if (m == "CopyText") return value(g_variant_new("()"));
        // A cut the clipboard did not take leaves the text where it is.
        if (!held) return boolean(false);
    }
    // A cut arrives here only once the clipboard holds its text. Removing 2 to 4 from "abcdef"
    // leaves "abef".
    if (m == "CutText" || m == "DeleteText") return boolean(replaceText(o, characters(t, 0, from) + characters(t, to, count)));
    return Answer::error(unknownMethod, "No such method");
}

} // namespace orvane::platform::atspi
